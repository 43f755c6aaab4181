"""Writes a trace as the library writes it in a simulator whose ANSI code
page is PAGE and whose bitness is BITS: the header says the code page and the simulator's current
folder (FOLDER, as Wine names it on drive Z:), then a connection, the
add-on's directory Sound\\_CustomVesselsSounds\\NAME and a load of
engine.wav, NAME in the code page's bytes as the add-on passed it.

    write_trace.py TRACE PAGE BITS FOLDER NAME
"""
import sys

trace, page, bits, folder, name = sys.argv[1:6]
windows = "Z:" + folder.replace("/", "\\")
directory = b"Sound\\_CustomVesselsSounds\\" + name.encode("cp" + page)
lines = [
    b'[1] DynamicKelvara trace: C:\\Sim\\DynamicKelvara.dll (release)',
    ('[1] DynamicKelvara process: codepage=%s bits=%s pid=42 started=2026-01-01T00:00:00.000Z '
     'program="%s\\sim.exe" folder="%s" library="%s\\DynamicKelvara.dll"'
     % (page, bits, windows, windows, windows)).encode("utf-8"),
    b'[1] ConnectToKelvaraDLL(vessel) -> 4 engine found, all entries bound',
    b'[1] SetMyDefaultWaveDirectory("' + directory + b'") -> 1 stored "' + directory + b'\\"',
    b'[1] LoadVesselWave(4, 1, "engine.wav", 1) -> 70001 path "' + directory + b'\\engine.wav"',
]
with open(trace, "wb") as out:
    out.write(b"\n".join(lines) + b"\n")
