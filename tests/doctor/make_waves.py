#!/usr/bin/env python3
"""Writes the wave files of the doctor's test simulator folder
(sim/Sound/_CustomVesselsSounds/MyShip), one for each thing the doctor tells
apart. They also seed the wave-file fuzzer. Run it again after changing one."""

import os
import struct

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                      'sim', 'Sound', '_CustomVesselsSounds', 'MyShip')


def chunk(name, body, size=None):
    """A chunk, its body padded to an even length; `size` overrides the size field."""
    header = name + struct.pack('<I', len(body) if size is None else size)
    return header + body + (b'\0' if len(body) % 2 else b'')


def riff(*chunks, size=None):
    body = b'WAVE' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body) if size is None else size) + body


def fmt(tag=1, channels=1, rate=8000, bits=16, extra=b''):
    align = channels * bits // 8 or 1
    per_second = rate * align if tag == 1 else 16000
    return chunk(b'fmt ', struct.pack('<HHIIHH', tag, channels, rate, per_second, align, bits) + extra)


SAMPLES = bytes(range(160))                            # 80 frames: 0.01 s of 8000 Hz mono 16-bit
# An odd-sized chunk between fmt and data: the data chunk is found only past its pad byte.
INFO = chunk(b'LIST', b'INFO' + b'ISFT' + struct.pack('<I', 3) + b'ab\0')

WAVES = {
    'engine.wav': riff(fmt(), INFO, chunk(b'data', SAMPLES)),
    # The data chunk promises 16000 bytes; the file ends after 160 of them.
    'cut.wav': riff(fmt(), chunk(b'data', SAMPLES, size=16000), size=36 + 16000),
    'text.wav': b'These are the ship\'s notes, not a sound.\n',
    'nofmt.wav': riff(chunk(b'data', SAMPLES)),
    'nodata.wav': riff(fmt(), INFO),
    'silent.wav': riff(fmt(), chunk(b'data', b'')),
    # 1.428 s of 1000 Hz mono 8-bit: its length shows rounded, as 1.43 s.
    'rounded.wav': riff(fmt(rate=1000, bits=8), chunk(b'data', bytes(1428))),
    # MPEG Layer 3 in a wave file: 30-byte format, no bits per sample.
    'mp3.wav': riff(fmt(tag=0x55, channels=2, rate=44100, bits=0,
                        extra=struct.pack('<HHIHHH', 12, 1, 2, 417, 1, 1393)),
                    chunk(b'data', SAMPLES)),
}

for name, data in WAVES.items():
    with open(os.path.join(FOLDER, name), 'wb') as out:
        out.write(data)
