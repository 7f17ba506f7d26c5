#!/usr/bin/env python3
"""CPU of whole runs under a pseudo-terminal that no one types into.

    bench/answer_wait.py BIN_DIR DATA_DIR [ROUNDS]

For greetpad-trivia (the question's wait runs out: about ten seconds) and
for greetpad-notice and greetpad-quote, animated and with OPENING = instant
and SOUND = off (a copy of DATA_DIR with that greetpad.conf): the median of
the child's user + system time and of the wall time over ROUNDS runs.
"""
import os
import pty
import shutil
import statistics
import sys
import tempfile
import time


def run(program, directory):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        os.environ["TERM"] = "xterm"
        os.environ["LANG"] = "C.UTF-8"
        os.execv(program, [program])
    start = time.monotonic()
    while True:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    _, _, usage = os.wait4(pid, 0)
    os.close(fd)
    return (usage.ru_utime + usage.ru_stime) * 1000, (time.monotonic() - start) * 1000


def report(name, program, directory, rounds):
    runs = [run(program, directory) for _ in range(rounds)]
    cpu = statistics.median(r[0] for r in runs)
    wall = statistics.median(r[1] for r in runs)
    print(f"{name:32} CPU {cpu:7.2f} ms   wall {wall:8.1f} ms")


def main():
    bin_dir, data = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    with tempfile.TemporaryDirectory() as instant:
        for name in os.listdir(data):
            if name.endswith(".TXT"):
                shutil.copy(os.path.join(data, name), instant)
        conf = os.path.join(instant, "greetpad.conf")
        with open(conf, "w") as out:
            out.write("OPENING = instant\nSOUND = off\n")
        os.chmod(conf, 0o644)
        report("greetpad-trivia, no key", os.path.join(bin_dir, "greetpad-trivia"), data, max(3, rounds // 10))
        for program in ("greetpad-notice", "greetpad-quote"):
            path = os.path.join(bin_dir, program)
            report(program + ", animated", path, data, rounds)
            report(program + ", instant", path, instant, rounds)


if __name__ == "__main__":
    main()
