#!/usr/bin/env python3
"""Times kelvara-doctor on the largest and most hostile files players meet,
and reports its peak memory for each:

  - a trace of 100,000 copies of the library (many add-ons loading and
    unloading it over many runs);
  - a 200 MB log, as the library writes it and re-saved as UTF-16;
  - a library under Modules of 65,535 sections and 3.5 million export names;
  - a 64 MB trace in which every line is the header of a copy of its own;
  - a 64 MB trace of one line;
  - a 300 MB trace whose newest run, at its end, loads a missing wave: the
    report must name that wave;
  - 3,000 missing sound files among 2,000 vessels' folders, half of them
    asked for in a folder of 30,000 files, each looked for where it went.

    python3 doctor_benchmark.py DOCTOR [WORK-FOLDER] [EMULATOR...]

The doctor reads every file within a fixed budget, so each takes seconds at
most and its memory stays far under 128 MB whatever the file. The figures
are for people to read; nothing here fails on them (a case that runs past
DOCTOR_BENCHMARK_TIMEOUT seconds, 120 by default, is stopped and shown so).
"""

import os
import signal
import struct
import subprocess
import sys
import time

COPIES = 100_000
LOG_BYTES = 200 * 1024 * 1024
MIB = 1024 * 1024


def make_trace(path):
    with open(path, "w", newline="\n") as trace:
        for copy in range(COPIES):
            tag = format(0x10000 + copy, "x")
            trace.write(f"[{tag}] DynamicKelvara trace: C:\\Sim\\Modules\\Ship{copy}\\"
                        "DynamicKelvara.dll (release)\n")
            trace.write(f"[{tag}] ConnectToKelvaraDLL(vessel) -> 4 engine found, "
                        "all entries bound\n")
            trace.write(f"[{tag}] LoadVesselWave(4, 1, \"engine.wav\", 1) -> 70001 "
                        "path \"Sound\\_CustomVesselsSounds\\MyShip\\engine.wav\"\n")
            if copy % 10 == 0:
                trace.write(f"[{tag}] PlayVesselWave(4, 0, 1, 255, 0) -> 0 refused: "
                            "wave number 0 is outside 1-60\n")


def log_block():
    entry = ("--------------------------------------\n"
             "ERR02= ConnectToKelvaraDLL (5.0 SDK): Unable to find routines. "
             "Missing or outdated Kelvara (<5.0?)\n\n")
    return "Kelvara Log Started\n" + entry * 1000


def make_log(path):
    block = log_block().encode()
    with open(path, "wb") as log:
        written = 0
        while written < LOG_BYTES:
            log.write(block)
            # Some power losses on the way: runs of NUL bytes.
            log.write(b"\0" * 512)
            written += len(block) + 512


def make_utf16_log(path):
    """The log re-saved by an editor as UTF-16 with its byte-order mark."""
    block = log_block().replace("\n", "\r\n").encode("utf-16-le")
    with open(path, "wb") as log:
        log.write(b"\xff\xfe")
        written = 2
        while written < LOG_BYTES:
            log.write(block)
            written += len(block)


def make_sectioned_library(path):
    """A 64-bit DLL of 65,535 sections whose export directory, in the last
    one, lists 3.5 million names: 16 MB, every name's address found only in
    the last section."""
    sections = 65_535
    names = 3_500_000
    header = 0x40
    optional = header + 24
    optional_size = 240
    table = optional + optional_size
    raw = (table + sections * 40 + 0x1FF) & ~0x1FF
    last = 0x1000 * (sections + 1)  # the last section's address
    directory = last
    name_table = last + 40
    strings = name_table + names * 4
    string_data = b"".join(b"Export%d\0" % i for i in range(16))
    raw_size = 40 + names * 4 + len(string_data)
    image = bytearray(raw + raw_size)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 0x3C, header)
    image[header:header + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", image, header + 4, 0x8664, sections, 0, 0, 0,
                     optional_size, 0x2022)
    struct.pack_into("<H", image, optional, 0x20B)
    struct.pack_into("<Q", image, optional + 24, 0x180000000)  # image base
    struct.pack_into("<I", image, optional + 108, 16)          # data directories
    struct.pack_into("<II", image, optional + 112, directory, raw_size)
    for i in range(sections - 1):  # empty sections: no bytes in the file
        struct.pack_into("<8sIIII", image, table + i * 40, b".s%d" % (i % 100000),
                         0x1000, 0x1000 * (i + 1), 0, 0)
    struct.pack_into("<8sIIII", image, table + (sections - 1) * 40, b".edata",
                     raw_size, last, raw_size, raw)
    at = raw
    struct.pack_into("<IIIIIIIIII", image, at, 0, 0, 0, 0, 1, names, names, 0, name_table, 0)
    offsets = []
    position = strings
    for i in range(16):
        offsets.append(position)
        position += len(b"Export%d\0" % i)
    pointers = struct.pack("<16I", *offsets)
    image[at + 40:at + 40 + names * 4] = pointers * (names // 16) + pointers[:(names % 16) * 4]
    image[at + 40 + names * 4:] = string_data
    with open(path, "wb") as library:
        library.write(image)


def make_header_per_line_trace(path, size=64 * MIB):
    with open(path, "w", newline="\n") as trace:
        written = 0
        copy = 0
        while written < size:
            lines = []
            for _ in range(10_000):
                lines.append(f"[{copy:x}] DynamicKelvara trace: C:\\Sim\\Modules\\Ship{copy}\\"
                             "DynamicKelvara.dll (release)\n")
                copy += 1
            block = "".join(lines)
            trace.write(block)
            written += len(block)


def make_one_line_trace(path, size=64 * MIB):
    with open(path, "wb") as trace:
        trace.write(b"DynamicKelvara trace: C:\\Sim\\Modules\\MyShip\\")
        chunk = b"a" * MIB
        for _ in range(size // MIB):
            trace.write(chunk)


def make_long_trace(path, size=300 * MIB):
    """Three hundred megabytes of earlier runs, each of one copy whose loads
    all went well; then the newest run, whose load of gone.wav finds no file."""
    def run(tag, started, wave):
        return (f"[{tag}] DynamicKelvara trace: C:\\Sim\\Modules\\MyShip\\DynamicKelvara.dll (release)\n"
                f"[{tag}] DynamicKelvara process: codepage=1252 bits=64 pid=4242 "
                f"started={started} program=\"C:\\Sim\\sim.exe\" folder=\"C:\\Sim\"\n"
                f"[{tag}] ConnectToKelvaraDLL(vessel) -> 4 engine found, all entries bound\n"
                f"[{tag}] LoadVesselWave(4, 1, \"{wave}\", 1) -> 70001 "
                f"path \"Sound\\_CustomVesselsSounds\\MyShip\\{wave}\"\n")
    plays = "".join(f"[a] PlayVesselWave(4, 1, 1, {volume}, 0) -> 1\n" for volume in range(256))
    block = run("a", "2026-01-01T10:00:00Z", "engine.wav") + plays * 40
    with open(path, "w", newline="\n") as trace:
        written = 0
        while written < size:
            trace.write(block)
            written += len(block)
        trace.write(run("b", "2026-12-01T10:00:00Z", "gone.wav"))


def make_crowded_sounds(folder):
    """2,000 vessels' sound folders, one of 30,000 files, and a trace that
    asks for 3,000 files that are in none of them."""
    vessels = os.path.join(folder, "Sound", "_CustomVesselsSounds")
    big = os.path.join(vessels, "Big")
    os.makedirs(big, exist_ok=True)
    for vessel in range(2000):
        os.makedirs(os.path.join(vessels, f"V{vessel}"), exist_ok=True)
    for file in range(30_000):
        open(os.path.join(big, f"f{file}.dat"), "wb").close()
    lines = ["[1] DynamicKelvara trace: C:\\Sim\\Modules\\Big\\DynamicKelvara.dll (release)\n",
             "[1] ConnectToKelvaraDLL(vessel) -> 4 engine found, all entries bound\n"]
    for wave in range(1500):
        for where, name in (("Big", f"m{wave}.wav"), (f"Gone{wave % 3}", f"n{wave}.wav")):
            lines.append(f"[1] LoadVesselWave(4, 1, \"{name}\", 1) -> 70001 "
                         f"path \"Sound\\_CustomVesselsSounds\\{where}\\{name}\"\n")
    with open(os.path.join(folder, "DynamicKelvara_Trace.txt"), "w", newline="\n") as trace:
        trace.writelines(lines)


TIME = "/usr/bin/time"


def run(command, cwd, timeout):
    """Runs the doctor once: its wall time in seconds, its peak memory in MB,
    its exit status and what it wrote.

    The peak is measured by GNU time where there is one: a child forked from
    this script would count the script's own memory before it starts the
    doctor."""
    report = os.path.join(cwd, "time.txt")
    if os.path.exists(report):
        os.remove(report)
    timed = [TIME, "-o", report, "-f", "%M"] + command if os.path.exists(TIME) else command
    start = time.monotonic()
    child = subprocess.Popen(timed, cwd=cwd, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                             start_new_session=True)
    try:
        output, _ = child.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        # The doctor runs under GNU time (and perhaps an emulator): all of
        # them are stopped, by their process group.
        os.killpg(child.pid, signal.SIGKILL)
        child.communicate()
        return time.monotonic() - start, None, "timeout", b""
    seconds = time.monotonic() - start
    kilobytes = 0
    if timed is not command and os.path.exists(report):
        with open(report) as lines:
            words = lines.read().split()
            kilobytes = int(words[-1]) if words and words[-1].isdigit() else 0
    return seconds, kilobytes / 1024.0, child.returncode, output


def sim_folder(work, name):
    folder = os.path.join(work, name)
    os.makedirs(os.path.join(folder, "Modules"), exist_ok=True)
    return folder


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    doctor = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "doctor-benchmark")
    emulator = [part for part in sys.argv[3:] if part]
    timeout = float(os.environ.get("DOCTOR_BENCHMARK_TIMEOUT", "120"))
    os.makedirs(work, exist_ok=True)

    def made(path, maker):
        if not os.path.exists(path):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            maker(path + ".part")
            os.replace(path + ".part", path)
        return path

    copies = made(os.path.join(sim_folder(work, "copies"), "DynamicKelvara_Trace.txt"), make_trace)
    log = made(os.path.join(sim_folder(work, "log"), "Kelvara_Log.txt"), make_log)
    utf16 = made(os.path.join(sim_folder(work, "utf16-log"), "Kelvara_Log.txt"), make_utf16_log)
    sections = sim_folder(work, "sections")
    made(os.path.join(sections, "Modules", "Hostile.dll"), make_sectioned_library)
    headers = made(os.path.join(sim_folder(work, "headers"), "DynamicKelvara_Trace.txt"),
                   make_header_per_line_trace)
    one_line = made(os.path.join(sim_folder(work, "one-line"), "DynamicKelvara_Trace.txt"),
                    make_one_line_trace)
    long_trace = made(os.path.join(sim_folder(work, "long"), "DynamicKelvara_Trace.txt"),
                      make_long_trace)

    crowded = sim_folder(work, "crowded")
    if not os.path.exists(os.path.join(crowded, "DynamicKelvara_Trace.txt")):
        make_crowded_sounds(crowded)

    def mb(path):
        return f"{os.path.getsize(path) / 1e6:.0f} MB"

    cases = [
        (f"trace of {COPIES:,} copies ({mb(copies)})", [doctor, copies], None),
        (f"log of {mb(log)}", [doctor, log], None),
        (f"UTF-16 log of {mb(utf16)}", [doctor, utf16], None),
        ("library of 65,535 sections", [doctor, sections], None),
        (f"trace, a header per line ({mb(headers)})", [doctor, headers], None),
        (f"trace of one line ({mb(one_line)})", [doctor, one_line], None),
        (f"trace, newest run at end ({mb(long_trace)})", [doctor, long_trace], b"gone.wav"),
        ("3,000 sound files missing, 32,000 entries", [doctor, crowded], None),
    ]
    print(f"{'input':<42} {'time':>8} {'peak memory':>12} {'exit':>5}")
    for name, command, expected in cases:
        seconds, megabytes, status, output = run(emulator + command, work, timeout)
        memory = f"{megabytes:>9.1f} MB" if megabytes is not None else f"{'-':>12}"
        note = ""
        if expected is not None and status != "timeout":
            note = "  newest run seen" if expected in output else "  NEWEST RUN NOT SEEN"
        print(f"{name:<42} {seconds:>7.2f}s {memory} {status:>5}{note}", flush=True)


if __name__ == "__main__":
    main()
