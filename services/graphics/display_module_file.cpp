/*
 * Decides from plain reads of an open file whether it can be loaded as a display module, and
 * returns the reason when it cannot. The checks run from the outside in: file type, ELF header,
 * program header table, then each segment, with the version note compared last. Each stage relies
 * on the bounds the earlier ones proved, so their order matters. Nothing is kept between calls
 * except this program's own machine number.
 */
#include "services/graphics/display_module_file.hpp"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "services/graphics/display_host.hpp"

namespace numlab::graphics {
namespace {

// Reads size bytes at offset whole; false when the file has fewer.
bool read_at(int fd, void* out, std::size_t size, std::uint64_t offset) {
  auto* next = static_cast<char*>(out);
  while (size > 0) {
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped; 0 means
    // the file ended early. It leaves the descriptor's file position alone.
    const ssize_t got = ::pread(fd, next, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    next += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// Whether [offset, offset + size) lies inside a file of file_size bytes.
bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
  // Subtracting after the first test avoids a sum that could wrap around 64 bits. With file_size
  // 1000 and offset 900, size 100 fits and 101 does not.
  return offset <= file_size && size <= file_size - offset;
}

// The machine this program was built for, from its own file's header; EM_NONE when it
// cannot be read.
std::uint16_t own_machine() {
  // Read once per run; a failure is kept too, and the caller then skips the machine comparison.
  static const std::uint16_t machine = [] {
    Elf64_Ehdr header{};
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::uint16_t{EM_NONE};
    const bool read = read_at(fd, &header, sizeof header, 0);
    ::close(fd);
    return read ? header.e_machine : std::uint16_t{EM_NONE};
  }();
  return machine;
}

// Bounds the table allocated from a count that the file itself supplies.
constexpr std::size_t kMostProgramHeaders = 256;
constexpr std::uint64_t kMostNoteBytes = 4096;

// Whether the notes of one note segment hold the interface version note; version gets
// its value.
bool find_version_note(int fd, const Elf64_Phdr& segment, std::uint32_t& version) {
  // Only the first kMostNoteBytes of a segment are searched; a version note beyond them counts as
  // absent.
  const std::uint64_t size = segment.p_filesz < kMostNoteBytes ? segment.p_filesz : kMostNoteBytes;
  std::vector<unsigned char> notes(size);
  if (!read_at(fd, notes.data(), notes.size(), segment.p_offset)) return false;
  const std::uint64_t align = segment.p_align == 8 ? 8 : 4;
  // Rounds up to the alignment: with 4, the 7-byte name (its terminator counted) takes 8, so the
  // value starts at 12 + 8 = 20 and the next note at 24.
  auto padded = [align](std::uint64_t n) { return (n + align - 1) / align * align; };
  std::uint64_t at = 0;
  while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
    Elf64_Nhdr note;
    std::memcpy(&note, notes.data() + at, sizeof note);
    const std::uint64_t name_at = at + sizeof note;
    const std::uint64_t desc_at = name_at + padded(note.n_namesz);
    // Must precede the comparison and copy below, which read at offsets built from these sizes.
    if (note.n_namesz > notes.size() || note.n_descsz > notes.size() ||
        desc_at + note.n_descsz > notes.size())
      return false;
    if (note.n_type == kDisplayModuleNoteType && note.n_namesz == sizeof kDisplayModuleNoteName &&
        std::memcmp(notes.data() + name_at, kDisplayModuleNoteName, sizeof kDisplayModuleNoteName) == 0 &&
        note.n_descsz == sizeof version) {
      std::memcpy(&version, notes.data() + desc_at, sizeof version);
      return true;
    }
    at = desc_at + padded(note.n_descsz);
  }
  return false;
}

}  // namespace

std::string display_module_file_fault(int fd, std::uint32_t version) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "not a regular file";
  const auto file_size = static_cast<std::uint64_t>(st.st_size);
  Elf64_Ehdr header{};
  if (!read_at(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return "not an ELF file";
  const unsigned char own_data = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != own_data ||
      header.e_ident[EI_VERSION] != EV_CURRENT || header.e_type != ET_DYN)
    return "not a shared object of this program's kind";
  // EM_NONE means the program's own header could not be read, so the machine is left unchecked
  // rather than every module refused.
  if (own_machine() != EM_NONE && header.e_machine != own_machine()) return "built for another machine";
  // The entry size must match exactly because the table is read straight into an array of
  // Elf64_Phdr.
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 ||
      header.e_phnum > kMostProgramHeaders ||
      !inside(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr), file_size))
    return "its program headers are damaged or cut off";
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  if (!read_at(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff))
    return "its program headers are cut off";
  bool loadable = false, dynamic = false, noted = false;
  std::uint32_t found = 0;
  for (const Elf64_Phdr& segment : segments) {
    if (!inside(segment.p_offset, segment.p_filesz, file_size)) return "the file is cut short";
    if (segment.p_type == PT_LOAD) {
      // The reverse is normal: memory beyond the file's bytes is zero-filled.
      if (segment.p_filesz > segment.p_memsz) return "a segment is damaged";
      loadable = true;
    }
    dynamic = dynamic || segment.p_type == PT_DYNAMIC;
    // The first version note found wins, but the loop goes on so that later segments are still
    // bounds-checked.
    if (segment.p_type == PT_NOTE && !noted) noted = find_version_note(fd, segment, found);
  }
  if (!loadable || !dynamic) return "not a loadable shared object";
  if (!noted) return "it names no interface version";
  if (found != version)
    return "interface version " + std::to_string(found) + ", where this program has " +
           std::to_string(version);
  return "";
}

}  // namespace numlab::graphics
