#!/usr/bin/env python3
"""Writes the hand-made seed inputs of fuzz/corpus/ (the cases the console and graphics
rules single out). Inputs the fuzzers found are added beside them by hand."""

import os
import random
import struct
import sys
from fractions import Fraction

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def real_bits(value):
    """The 48-bit pattern of the Real nearest to value (ties to even)."""
    x = Fraction(value)
    if x == 0:
        return 0
    sign = 1 if x < 0 else 0
    x = abs(x)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    while Fraction(2) ** (e + 1) <= x:
        e += 1
    scaled = x / Fraction(2) ** (e - 39)  # in [2^39, 2^40)
    q, r = divmod(scaled.numerator, scaled.denominator)
    if 2 * r > scaled.denominator or (2 * r == scaled.denominator and q & 1):
        q += 1
    if q == 1 << 40:
        q >>= 1
        e += 1
    byte = e + 129
    assert 1 <= byte <= 255, value
    return (sign << 47) | ((q & ((1 << 39) - 1)) << 8) | byte


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def number_text():
    largest = ((1 << 39) - 1) << 8 | 255
    smallest = 1
    cases = {
        "plain": [("1.4", 17, -1), ("-0.04", 17, -1), (0, 17, -1), ("123456.789", 17, -1),
                  ("9.999999999996", 17, -1)],
        "fixed": [("0.75", 6, 2), ("0.125", 6, 2), ("3.14159", 9, 6), ("-1.5", 9, 6),
                  ("12.3456789", 9, 6), ("0.1234567", 9, 7), ("0.0004", 6, 2),
                  ("-0.001", 6, 2), ("123.456", 9, 6)],
        "narrow_wide": [("2.5", 5, -1), ("2.5", 20, -1), ("2.5", -5, 30), ("-2.5", 300, -20)],
        "carries": [("0.5", 0, 0), ("0.95", 4, 1), ("99999999999.5", 0, 0),
                    ("0.000000000005", 0, 11), ("-0.0049", 6, 2), ("9.5", 7, -1)],
    }
    for name, records in cases.items():
        data = b""
        for value, width, decimals in records:
            data += struct.pack("<Q", real_bits(value))[:6]
            data += struct.pack("<H", width + 5) + bytes([decimals + 20])
        write("number_text", name, data)
    data = b""
    for bits in (largest, smallest, largest | 1 << 47, smallest | 1 << 47):
        for width, decimals in ((17, -1), (0, 11), (300, 30), (6, 2)):
            data += struct.pack("<Q", bits)[:6] + struct.pack("<H", width + 5) + bytes([decimals + 20])
    write("number_text", "extremes", data)


def token_reader():
    def statement(reads, real_mask, wait_after=False):
        return bytes([(reads - 1) | real_mask << 2 | (0x40 if wait_after else 0)])

    def plan(*statements, utf8=False):
        return bytes([(len(statements) - 1) | (4 if utf8 else 0)]) + b"".join(statements)

    one_int = plan(statement(1, 0))
    one_real = plan(statement(1, 1))
    seeds = {
        "int_and_real_one_line": plan(statement(2, 0b10)) + b"20 1.4\n",
        "int_and_real_two_lines": plan(statement(2, 0b10)) + b"\n  \t\n20\r\n\n   1.4   \r\n",
        "rest_of_line_pending": plan(statement(1, 0), statement(1, 0), statement(1, 0)) + b"2 1\n3\n",
        "wait_discards_rest": plan(statement(1, 0, True), statement(1, 0)) + b"5 6\nskip me\n7\n",
        "int_forms": plan(statement(4, 0), statement(4, 0)) + b"7 +7 $7 -$1F\n70000 -1 $7FFFFFFF -2147483648\n",
        "int_out_of_range": one_int + b"2147483648\n",
        "hex_out_of_range": one_int + b"$FFFFFFFF\n",
        "real_forms": plan(statement(4, 0xF), statement(4, 0xF)) + b".5 5. 1e3 1E+3\n-. . +0.0e-63 1e38\n",
        "decimal_comma": one_real + b"1,5\n",
        "trailing_letter": one_real + b"1.5x\n",
        "lone_sign": one_real + b"-\n",
        "exponent_without_digits": one_real + b"1e\n",
        "exponent_out_of_range": one_real + b"1.5E+99\n",
        "beyond_range": one_real + b"1e39\n",
        "below_range": one_real + b"0.0000000001e-63\n",
        "point_exponent": one_real + b".e5\n",
        "long_run": plan(statement(3, 0b110)) + b"1" * 40 + b"2" * 70 + b"\n",
        "long_line": plan(statement(2, 0b01)) + b" " * 125 + b"12345\n9\n",
        "control_chars": plan(statement(2, 0b11)) + b"\x01\x021\x7f\x1b[A\t2\n",
        "end_of_input": plan(statement(3, 0b001)) + b"1 2",
        "utf8_text": plan(statement(2, 0b01), utf8=True) + "1,5 \u0440\u0443\u0441\n".encode(),
        "invalid_utf8": plan(statement(2, 0b10), utf8=True) + b"\xff\xfe 3 \xc3\n4\n",
        # Every character code page 866 has, as UTF-8, then a number.
        "utf8_cp866_letters": plan(statement(1, 0), utf8=True)
        + bytes(range(0x80, 0x100)).decode("cp866").encode() + b" 5\n",
    }
    for name, data in seeds.items():
        write("token_reader", name, data)


def line_editor():
    seeds = {
        "editing": b"\x00" + b"12\x7f3\r12\x08\x08\x083\r12\x133\r",
        "escape_clears": b"\x00" + b"99\x1b\x007\r99\x017\r55\x1b\r",
        "key_sequences": b"\x00" + b"4\x1b[D2\r4\x1b[15~2\r4\x1bOP2\r4\x1b[[A2\r4\x1bx2\r",
        "copy_previous": b"\x00" + b"123.5\r9\x06\r\x04\x04x\x06\r",
        "full_line": b"\x00" + b"7" * 130 + b"\r" + b"\x06" + b"8" * 10 + b"\r",
        "echo_off": b"\x01" + b"abc\x7f\x1b\x00d\r",
        "interrupt": b"\x00" + b"12\x03" + b"34\r",
        "cp866": b"\x00" + b"\x8f\xe0\xff\r",
    }
    for name, data in seeds.items():
        write("line_editor", name, data)


def line_source():
    def plan(pieces, utf8=False, non_blocking=False, near_the_bound=False):
        flags = (1 if utf8 else 0) | (2 if non_blocking else 0) | (0xF0 if near_the_bound else 0)
        return bytes([flags | (len(pieces) - 1) << 2]) + bytes(p - 1 for p in pieces)

    seeds = {
        "lines_one_byte_each": plan([1]) + b"2\r\n1\n\n20 1.4\nlast",
        "cr_lf_cut": plan([3, 1, 2], non_blocking=True) + b"12\r\n34\r\r\n\r\n",
        "utf8_cut": plan([1, 2, 5], utf8=True) + "\u041f\u0440\u0438 1,5\n\u2500\u2592\n".encode(),
        "utf8_malformed": plan([2, 7], utf8=True)
        + b"\xc0\x83 \xc0\xb2\xc0\xae\xc0\xb5\n\xed\xa0\x80\xf4\x90\x80\x80\xe0\x80\n\xf0\x9f\x98\n",
        "near_the_bound": plan([256, 255], near_the_bound=True) + b" " * 2040 + b"1234567\r\n5\n",
        "past_the_bound": plan([200], non_blocking=True, near_the_bound=True) + b" " * 2049 + b"\n",
    }
    for name, data in seeds.items():
        write("line_source", name, data)


def raster():
    def c(v):
        return struct.pack("<h", v)

    init = b"\x00" + c(0) + c(0)
    def line(x1, y1, x2, y2):
        return b"\x01" + c(x1) + c(y1) + c(x2) + c(y2)
    def rect(x1, y1, x2, y2):
        return b"\x02" + c(x1) + c(y1) + c(x2) + c(y2)
    def circle(x, y, r):
        return b"\x03" + c(x) + c(y) + struct.pack("<H", r)
    def text(x, y, s):
        return b"\x04" + c(x) + c(y) + bytes([len(s)]) + s
    def color(n):
        return b"\x05" + struct.pack("<H", n)
    def style(s, p, t):
        return b"\x06" + struct.pack("<HHH", s, p, t)
    def points(pairs, colour, markers):
        return (b"\x09" + bytes([len(pairs)]) + b"".join(c(x) + c(y) for x, y in pairs)
                + struct.pack("<H", colour) + bytes([markers]))
    close, wait = b"\x07", b"\x08"
    seeds = {
        "chart": b"\x00" + init + color(15) + rect(1, 1, 600, 450) + style(1, 0, 0)
        + line(50, 40, 50, 400) + style(0, 1, 1) + color(28) + line(50, 400, 550, 40)
        + text(20, 420, b"X, m") + wait + close,
        "far_away": b"\x00" + init + line(-32768, -32768, 32767, 32767) + line(-32768, 5, 32767, 5)
        + rect(-32768, -32768, 32767, 32767) + circle(320, 240, 65535) + circle(-30000, 0, 2),
        "edges": b"\x00" + init + style(0, 0, 3) + line(0, 0, 639, 479) + rect(639, 479, 640, 480)
        + text(636, 476, b"\xdb\xdb") + text(-4, -4, b"AB") + circle(0, 0, 2) + circle(639, 479, 0),
        "closed": b"\x00" + line(1, 1, 10, 10) + init + close + rect(1, 1, 5, 5) + text(0, 0, b"x"),
        "cannot_open": b"\x80" + init + line(1, 1, 10, 10) + color(300),
        "reinit": b"\x00" + init + color(12) + line(0, 0, 10, 10) + init + line(0, 10, 10, 0),
        "points": b"\x00" + points([(1, 2)], 14, 0) + init + points([(0, 0), (-5, 7), (32767, -32768)], 12, 1)
        + points([], 300, 0) + close + points([(3, 4)], 10, 1),
    }
    for name, data in seeds.items():
        write("raster", name, data)


def real_arithmetic():
    """Two raw patterns, then one pair of each kind of the operand source (the first
    word picks the kind, the rest are its details) and one file with every kind."""
    def pair(a, b):
        return struct.pack("<Q", a)[:6] + struct.pack("<Q", b)[:6]

    largest = ((1 << 39) - 1) << 8 | 255
    raw = [pair(real_bits(1), real_bits(-1)), pair(largest, real_bits("0.5")),
           pair(1, real_bits(2)), pair(0x800000000000, real_bits(3)), pair(largest, 0)]
    rng = random.Random(20261224)
    every = b""
    for kind in range(11):
        words = [kind] + [rng.getrandbits(64) for _ in range(40)]
        data = b"".join(struct.pack("<Q", w) for w in words)
        write("real_arithmetic", "kind%02d" % kind, raw[kind % len(raw)] + data)
        every += data
    write("real_arithmetic", "every_kind", raw[0] + every)


def chart_files():
    # Steps: (0, name, kind) makes a name of the vocabulary (kinds: 0 file, 1 symlink to
    # the private file, 2 dangling symlink, 3 hard link, 4 FIFO, 5 folder, 6 symlink to a
    # folder); (2, png/8, csv/4, room, error) saves a set, with room 0x80 | n failing
    # after 16 n bytes; (3,) starts a later run. Names 0-7: prog-1.png, prog-1.csv,
    # prog-2.png, prog-2.csv, prog-3.png, prog-3.csv, prog-4.png, prog-7.csv; 8 prog-01.png;
    # 15-20 the writer's own temporary names.
    save = (2, 100, 20, 0, 0)
    seeds = {
        "traps": [save, (0, 2, 1), (0, 3, 4), (0, 4, 2), (0, 6, 3), (0, 5, 5), save],
        "earlier": [(0, 4, 0), (0, 7, 0), (0, 8, 0), save, (3,), save],
        "full_disk": [(2, 200, 50, 0x80 | 10, 0), (2, 200, 50, 0x80 | 110, 2), save],
        "temporaries": [(0, 15, 0), (0, 16, 4), (0, 17, 1), save, save],
    }
    for name, steps in seeds.items():
        write("chart_files", name, bytes(b for step in steps for b in step))


if __name__ == "__main__":
    number_text()
    token_reader()
    line_editor()
    line_source()
    raster()
    real_arithmetic()
    chart_files()
    sys.exit(0)
