#!/usr/bin/env python3
"""Writes small seeds of the hostile shapes the doctor's readers must bear:
texts under the trace's and the log's names (text-seeds/) and a library of
many sections and names (export-seeds/). The large forms of the same shapes
are the benchmark's (bench/doctor_benchmark.py).

    python3 make_hostile_seeds.py
"""

import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = "DynamicKelvara trace: C:\\Sim\\Modules\\Ship{0}\\DynamicKelvara.dll (release)\n"
LOG = ("Kelvara Log Started\n*****************************\n\n"
       "--------------------------------------\n"
       "ERR02= ConnectToKelvaraDLL (5.0 SDK): Unable to find routines.\n\n")


def texts():
    rng = random.Random(30)
    header_per_line = "".join(f"[{copy:x}] " + HEADER.format(copy) for copy in range(40))
    one_line = HEADER.rstrip("\n") + "x" * 3000
    trace = (HEADER.format(1) + "[1] LoadVesselWave(4, 1, \"e.wav\", 1) -> 70001 "
             "path \"Sound\\_CustomVesselsSounds\\MyShip\\e.wav\"\r\n") * 3
    return {
        "header-per-line.txt": header_per_line.encode(),
        "one-line.txt": one_line.encode(),
        "trace-utf16le.txt": b"\xff\xfe" + trace.encode("utf-16-le"),
        "trace-utf16be-no-mark.txt": trace.encode("utf-16-be"),
        "log-utf16le.txt": b"\xff\xfe" + LOG.replace("\n", "\r\n").encode("utf-16-le"),
        "log-cut-mid-line.txt": LOG.encode()[17:] + b"\0" * 64 + LOG.encode()[:50],
        "random-bytes.txt": bytes(rng.randrange(256) for _ in range(2048)),
        "header-then-random.txt": HEADER.format(2).encode() + bytes(rng.randrange(256) for _ in range(1024)),
    }


def many_sections(sections=1000, names=1500):
    """A 64-bit DLL of `sections` sections, all but the last empty, whose
    export table in the last one lists `names` names."""
    header, optional, optional_size = 0x40, 0x58, 240
    table = optional + optional_size
    raw = (table + sections * 40 + 0x1FF) & ~0x1FF
    base = 0x1000 * (sections + 1)
    strings = b"".join(b"N%d\0" % i for i in range(names))
    body = bytearray(40 + names * 4) + strings
    offsets, at = [], base + 40 + names * 4
    for i in range(names):
        offsets.append(at)
        at += len(b"N%d\0" % i)
    struct.pack_into("<II", body, 24, names, names)
    struct.pack_into("<I", body, 32, base + 40)
    struct.pack_into("<%dI" % names, body, 40, *offsets)
    image = bytearray(raw) + body
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 0x3C, header)
    image[header:header + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", image, header + 4, 0x8664, sections, 0, 0, 0, optional_size, 0x2022)
    struct.pack_into("<H", image, optional, 0x20B)
    struct.pack_into("<I", image, optional + 108, 16)
    struct.pack_into("<II", image, optional + 112, base, len(body))
    for i in range(sections - 1):
        struct.pack_into("<I", image, table + i * 40 + 12, 0x1000 * (i + 1))
    struct.pack_into("<IIII", image, table + (sections - 1) * 40 + 8, len(body), base, len(body), raw)
    return bytes(image)


def main():
    for name, data in texts().items():
        with open(os.path.join(HERE, "text-seeds", name), "wb") as seed:
            seed.write(data)
    with open(os.path.join(HERE, "export-seeds", "pe64-many-sections.dll"), "wb") as seed:
        seed.write(many_sections())


if __name__ == "__main__":
    main()
