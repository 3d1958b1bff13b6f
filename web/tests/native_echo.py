"""A native pipe run whose input is fed one line at a time, each line written into the
transcript where the program read it: after the text written before the read, as the page
shows an address's input with echo=1. The program reads a line when it blocks in read(2) on
its standard input or polls it (/proc/PID/syscall) with the line before taken; what it
wrote before is in the pipe by then.

Usage: native_echo.py PROGRAM < input; prints the transcript (LF line ends) and exits with
the program's exit code.
"""
import fcntl
import os
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

program = sys.argv[1]
lines = sys.stdin.buffer.read().split(b'\n')
if lines[-1] == b'':
    lines.pop()
    ends = [True] * len(lines)
else:
    ends = [True] * (len(lines) - 1) + [False]

charts = tempfile.mkdtemp(prefix='numlab-echo-')
env = dict(os.environ, NUMLAB_GRAPHICS='image', NUMLAB_CHARTS=charts, LC_ALL='C.UTF-8')
run = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
out = bytearray()


def drain(wait):
    while select.select([run.stdout], [], [], wait)[0]:
        chunk = os.read(run.stdout.fileno(), 65536)
        if not chunk:
            return False
        out.extend(chunk)
        wait = 0
    return True


def waiting_switches():
    """The program's count of voluntary context switches while it sleeps waiting for its
    standard input (in read, or in poll/ppoll of one descriptor); None while it does not."""
    try:
        with open(f'/proc/{run.pid}/syscall') as status:
            fields = status.read().split()
        with open(f'/proc/{run.pid}/stat') as status:
            state = status.read().rsplit(')', 1)[1].split()[0]
        with open(f'/proc/{run.pid}/status') as status:
            switches = int(next(l for l in status if l.startswith('voluntary_ctxt_switches')).split()[1])
    except (OSError, StopIteration, IndexError):
        return None
    if len(fields) < 3 or state != 'S':
        return None
    if (fields[0] == '0' and int(fields[1], 16) == 0) or (fields[0] in ('7', '271') and int(fields[2], 16) == 1):
        return switches
    return None


def unread():
    return struct.unpack('i', fcntl.ioctl(run.stdin.fileno(), termios.FIONREAD, b'\0' * 4))[0]


# A read is a new one once the line before is taken (the pipe is empty) and the program
# has gone to sleep again since it was sent.
before = -1
for line, ended in zip(lines, ends):
    while True:
        drain(0)
        if run.poll() is not None:
            break
        switches = waiting_switches()
        if switches is not None and switches > before and unread() == 0:
            break
        time.sleep(0.0005)
    if run.poll() is not None:
        break
    drain(0)
    out.extend(line + b'\n')
    before = waiting_switches()
    run.stdin.write(line + (b'\n' if ended else b''))
    run.stdin.flush()
run.stdin.close()
while drain(None):
    pass
code = run.wait()
for name in os.listdir(charts):
    os.remove(os.path.join(charts, name))
os.rmdir(charts)
sys.stdout.buffer.write(bytes(out).replace(b'\r\n', b'\n'))
sys.exit(code)
