#!/usr/bin/env python3
"""Times kelvara-doctor on the two largest inputs players meet, and reports
its peak memory for each: a trace of 100,000 copies of the library (as many
add-ons loading and unloading it over many runs) and a 200 MB log.

    python3 doctor_benchmark.py DOCTOR [WORK-FOLDER] [EMULATOR...]

The doctor reads the trace once, line by line, and only the newest part of
the log, so both take seconds at most and a few megabytes beyond the report.
The figures are for people to read; nothing here fails on them.
"""

import os
import subprocess
import sys
import time

COPIES = 100_000
LOG_BYTES = 200 * 1024 * 1024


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


def make_log(path):
    entry = ("--------------------------------------\n"
             "ERR02= ConnectToKelvaraDLL (5.0 SDK): Unable to find routines. "
             "Missing or outdated Kelvara (<5.0?)\n\n")
    block = ("Kelvara Log Started\n" + entry * 1000).encode()
    with open(path, "wb") as log:
        written = 0
        while written < LOG_BYTES:
            log.write(block)
            # Some power losses on the way: runs of NUL bytes.
            log.write(b"\0" * 512)
            written += len(block) + 512


TIME = "/usr/bin/time"


def run(command, cwd):
    """Runs the doctor once; its wall time in seconds and peak memory in MB.

    The peak is measured by GNU time where there is one: a child forked from
    this script would count the script's own memory before it starts the
    doctor."""
    report = os.path.join(cwd, "time.txt")
    timed = [TIME, "-o", report, "-f", "%M"] + command if os.path.exists(TIME) else command
    start = time.monotonic()
    child = subprocess.Popen(timed, cwd=cwd, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    # Kilobytes, from GNU time or from the kernel's count.
    kilobytes = usage.ru_maxrss
    if timed is not command:
        with open(report) as lines:
            kilobytes = int(lines.read().split()[-1])
    return seconds, kilobytes / 1024.0, os.waitstatus_to_exitcode(status)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    doctor = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "doctor-benchmark")
    emulator = sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    trace = os.path.join(work, "DynamicKelvara_Trace.txt")
    log_folder = os.path.join(work, "log")
    os.makedirs(log_folder, exist_ok=True)
    log = os.path.join(log_folder, "Kelvara_Log.txt")
    if not os.path.exists(trace):
        make_trace(trace)
    if not os.path.exists(log):
        make_log(log)

    cases = [
        (f"trace of {COPIES:,} copies ({os.path.getsize(trace) / 1e6:.0f} MB)",
         emulator + [doctor, "--trace", trace]),
        (f"log of {os.path.getsize(log) / 1e6:.0f} MB", emulator + [doctor, "--log", log_folder]),
    ]
    print(f"{'input':<36} {'time':>8} {'peak memory':>12} {'exit':>5}")
    for name, command in cases:
        seconds, megabytes, status = run(command, work)
        print(f"{name:<36} {seconds:>7.2f}s {megabytes:>9.1f} MB {status:>5}")


if __name__ == "__main__":
    main()
