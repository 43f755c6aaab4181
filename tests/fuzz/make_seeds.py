#!/usr/bin/env python3
"""Writes the instance fuzzer's seed corpus (tests/fuzz/corpus), one file per
host session, in the input format described at the top of InstanceFuzzer.cpp.
Run it again after changing that format."""

import os
import struct
import sys

BOUNDARY = [-2**31, -2**31 + 1, -61, -60, -2, -1, 0, 1, 2, 6, 7, 8, 23, 24, 25, 58, 59, 60, 61,
            75, 255, 256, 511, 512, 65535, 2**31 - 2, 2**31 - 1]
PREFIX_CASE, LOWER_ALL = 0, 0x07ffffff


def num(value):
    if value in BOUNDARY:
        return bytes([BOUNDARY.index(value)])
    return bytes([0x80]) + struct.pack('<i', value)


def word(value):
    return struct.pack('<I', value)


def raw(text):
    data = text.encode('latin-1') if isinstance(text, str) else text
    return bytes([len(data)]) + data


def null_text():
    return bytes([0])


def plain(text):
    return bytes([1]) + raw(text)


def prefixed(tail, case=PREFIX_CASE, damage=None):
    out = bytes([2]) + word(case)
    out += bytes([0]) if damage is None else bytes([damage[0], ord(damage[1])])
    return out + raw(tail)


def long_run(length, fill, with_prefix, tail='', case=PREFIX_CASE):
    out = bytes([3, 1 if with_prefix else 0])
    if with_prefix:
        out += word(case)
    return out + struct.pack('<H', length) + bytes([ord(fill)]) + raw(tail)


def in_directory(tail):
    return bytes([4]) + raw(tail)


def empty():
    return bytes([5])


def slot(op, *parts, instance=0):
    return bytes([op, instance]) + b''.join(parts)


R = num(70001)  # what the engine answers


def connect(handle=1):
    return slot(0, bytes([handle]), num(17))


def directory(text):
    return slot(1, text)


def shape(missing, loaded=True):
    return bytes([18, 0 if loaded else 1]) + struct.pack('<H', missing)


def missing(*entries):
    return sum(1 << (e - 1) for e in entries)


SEEDS = {
    'session': [
        connect(), directory(prefixed('MyShip')),
        slot(7, num(4), num(2), num(1), plain('engine.wav'), R),
        slot(4, num(4), num(3), num(2), num(5), plain('door.wav'), R),
        slot(5, num(4), num(4), num(7), num(5), num(-1), plain('vent.wav'), R),
        slot(6, num(4), num(3), num(1), num(2), num(3), num(4), num(5), R),
        slot(8, num(4), num(2), num(1), num(255), num(0), R),
        slot(9, num(4), num(2), R), slot(10, num(4), num(60), R),
        slot(11, num(3), num(5), num(200), R),
        slot(12, num(4), num(2), plain('beep.wav'), R),
        slot(13, num(4), num(24), num(1), R), slot(14, R), slot(15, num(44100), R),
        slot(3, R), slot(2, word(0x40900000)),
    ],
    'shapes': [
        shape(missing(12, 13, 14)), connect(),
        slot(4, num(75), num(1), num(1), num(1), plain('a.wav'), R),
        slot(4, num(59), num(60), num(0), num(0), null_text(), R),
        shape(missing(6)), connect(), slot(3, R), slot(14, R),
        shape(missing(9)), connect(), shape(missing(11)), connect(), slot(2, word(0)),
        shape(0, loaded=False), connect(), connect(handle=0), slot(8, num(0), num(1), R, R, R, R),
    ],
    'lengths': [
        connect(), directory(long_run(470, 'x', True, '')),
        slot(7, num(0), num(1), num(0), plain('a' * 13), R),
        slot(7, num(0), num(1), num(0), plain('a' * 14), R),
        directory(long_run(483, 'y', True, '\\')), directory(long_run(484, 'y', True, '\\')),
        directory(long_run(1500, 'z', True)), slot(12, num(1), num(1), long_run(600, 'w', False), R),
        slot(5, num(1), num(1), num(1), num(1), num(1), long_run(1599, '\xe9', False), R),
    ],
    'prefixes': [
        connect(), directory(prefixed('Ship', case=LOWER_ALL)),
        directory(prefixed('Ship', case=0x00aa55aa)), directory(prefixed('Ship', damage=(5, '/'))),
        directory(plain('Sound\\_CustomVesselsSounds')), directory(null_text()), directory(empty()),
        slot(7, num(1), num(1), num(1), in_directory('again.wav'), R),
        slot(12, num(1), num(-1), plain('C:\\abs\\\xff\x80.wav'), R),
        directory(plain('Sound\\_CustomVesselsSounds\\\x00hidden')),
    ],
    'instances': [
        bytes([16, 16, 16]), connect(), slot(1, prefixed('One'), instance=1),
        slot(7, num(1), num(1), num(1), plain('a.wav'), R, instance=2),
        bytes([17, 1, 17, 0xff, 17, 0, 19, 0]), connect(),
        slot(7, num(1), num(1), num(1), plain('b.wav'), R, instance=1),
    ],
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
    os.makedirs(folder, exist_ok=True)
    for name, steps in SEEDS.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(b''.join(steps))
    return 0


if __name__ == '__main__':
    sys.exit(main())
