#!/usr/bin/env python3
"""Writes the export-table fuzzer's seeds (tests/fuzz/export-seeds): the
smallest libraries that still carry an export table, ELF and Windows, 32 and
64 bit, each naming some of the engine's entries; and, for the fuzzer of the
program-header reader, a DLL with only a version resource, and two DLLs
with exports, imports and a full version resource: a copy of DynamicKelvara
under a name of its own (recognised by its content) and an add-on linked the
classic way (importing DynamicKelvara.dll). Run it again after changing what
they hold."""

import os
import struct

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'export-seeds')

ENTRIES = ['LoadVesselWaveKelvara3', 'PlayVesselWaveKelvara3', 'PlayVesselExclusiveWaveKelvara3',
           'StopVesselWave3', 'IsPlayingVesselWave3', 'IsPlayingRadioVesselWave', 'SoundOption3',
           'SetFrequency', 'GetVesselSoundID3', 'ReplaceStockKelvara3', 'GetVersionKelvara3',
           'LoadVesselWave3dKelvara4', 'Set3dWaveParametersKelvara4', 'IsKelvara3dKelvara4']


def strings(names):
    """A string table starting with NUL, and each name's offset in it."""
    table, offsets = b'\0', []
    for name in names:
        offsets.append(len(table))
        table += name.encode() + b'\0'
    return table, offsets


def elf(is64, exported, hidden=(), undefined=()):
    names = list(exported) + list(hidden) + list(undefined)
    table, offsets = strings(names)
    # Symbols: the null one, then global default-visibility definitions,
    # hidden ones and undefined ones (neither of which dlsym finds).
    symbols = [(0, 0, 0, 0)]
    for i, name in enumerate(names):
        other = 2 if name in hidden else 0
        section = 0 if name in undefined else 1
        symbols.append((offsets[i], 0x12, other, section))   # global function
    if is64:
        header_size, section_size, symbol_size = 64, 64, 24
        pack_symbol = lambda s: struct.pack('<IBBHQQ', s[0], s[1], s[2], s[3], 0, 0)
    else:
        header_size, section_size, symbol_size = 52, 40, 16
        pack_symbol = lambda s: struct.pack('<IIIBBH', s[0], 0, 0, s[1], s[2], s[3])
    symtab = b''.join(pack_symbol(s) for s in symbols)
    symtab_offset = header_size
    strtab_offset = symtab_offset + len(symtab)
    sections_offset = strtab_offset + len(table)
    sections_offset += -sections_offset % 8

    def section(kind, offset, size, link, entry_size):
        if is64:
            return struct.pack('<IIQQQQIIQQ', 0, kind, 0, 0, offset, size, link, 0, 8, entry_size)
        return struct.pack('<IIIIIIIIII', 0, kind, 0, 0, offset, size, link, 0, 4, entry_size)

    sections = (section(0, 0, 0, 0, 0) +
                section(11, symtab_offset, len(symtab), 2, symbol_size) +   # .dynsym
                section(3, strtab_offset, len(table), 0, 0))                # .dynstr
    ident = b'\x7fELF' + bytes([2 if is64 else 1, 1, 1]) + bytes(9)
    if is64:
        header = ident + struct.pack('<HHIQQQIHHHHHH', 3, 0x3e, 1, 0, 0, sections_offset, 0,
                                     header_size, 0, 0, section_size, 3, 0)
    else:
        header = ident + struct.pack('<HHIIIIIHHHHHH', 3, 3, 1, 0, 0, sections_offset, 0,
                                     header_size, 0, 0, section_size, 3, 0)
    body = header + symtab + table
    return body + bytes(sections_offset - len(body)) + sections


def pe(is64, exported):
    """A DLL with one section, .edata, holding the export directory."""
    lfanew, section_rva, raw_offset = 0x40, 0x1000, 0x200
    optional_size = 240 if is64 else 224
    table, offsets = strings(sorted(exported))
    count = len(exported)
    directory_size = 40
    functions = directory_size
    name_pointers = functions + 4 * count
    ordinals = name_pointers + 4 * count
    names_at = ordinals + 2 * count
    edata = struct.pack('<IIHHIIIIIII', 0, 0, 0, 0, section_rva + names_at, 1, count, count,
                        section_rva + functions, section_rva + name_pointers,
                        section_rva + ordinals)
    edata += b''.join(struct.pack('<I', 0x2000 + i) for i in range(count))
    edata += b''.join(struct.pack('<I', section_rva + names_at + o) for o in offsets)
    edata += b''.join(struct.pack('<H', i) for i in range(count))
    edata += table
    edata += bytes(-len(edata) % 0x200)

    dos = b'MZ' + bytes(0x3a) + struct.pack('<I', lfanew)
    coff = b'PE\0\0' + struct.pack('<HHIIIHH', 0x8664 if is64 else 0x14c, 1, 0, 0, 0,
                                   optional_size, 0x2102)          # executable DLL
    directories_at = 112 if is64 else 96
    optional = bytearray(optional_size)
    struct.pack_into('<H', optional, 0, 0x20b if is64 else 0x10b)
    struct.pack_into('<I', optional, directories_at - 4, 16)       # directory count
    struct.pack_into('<II', optional, directories_at, section_rva, len(edata))
    section = struct.pack('<8sIIIIIIHHI', b'.edata', len(edata), section_rva, len(edata),
                          raw_offset, 0, 0, 0, 0, 0x40000040)
    headers = dos + bytes(lfanew - len(dos)) + coff + bytes(optional) + section
    return headers + bytes(raw_offset - len(headers)) + edata


def pe_with_version(major, minor, patch, debug):
    """A 32-bit DLL with one section, .rsrc: type 16 (version), name 1,
    language 0x409, then VS_VERSIONINFO with its fixed file information."""
    lfanew, section_rva, raw_offset = 0x40, 0x1000, 0x200
    optional_size = 224
    fixed = struct.pack('<13I', 0xFEEF04BD, 0x10000, (major << 16) | minor, patch << 16,
                        (major << 16) | minor, patch << 16, 0x3F, 1 if debug else 0,
                        0x40004, 2, 0, 0, 0)
    key = 'VS_VERSION_INFO\0'.encode('utf-16-le')
    info = struct.pack('<HHH', 0, len(fixed), 0) + key
    info += bytes(-len(info) % 4) + fixed
    info = struct.pack('<H', len(info)) + info[2:]
    info_at = 0x58
    rsrc = struct.pack('<IIHHHH', 0, 0, 0, 0, 0, 1) + struct.pack('<II', 16, 0x80000018)
    rsrc += struct.pack('<IIHHHH', 0, 0, 0, 0, 0, 1) + struct.pack('<II', 1, 0x80000030)
    rsrc += struct.pack('<IIHHHH', 0, 0, 0, 0, 0, 1) + struct.pack('<II', 0x409, 0x48)
    rsrc += struct.pack('<IIII', section_rva + info_at, len(info), 0, 0)
    rsrc += bytes(info_at - len(rsrc)) + info
    rsrc += bytes(-len(rsrc) % 0x200)

    dos = b'MZ' + bytes(0x3a) + struct.pack('<I', lfanew)
    coff = b'PE\0\0' + struct.pack('<HHIIIHH', 0x14c, 1, 0, 0, 0, optional_size, 0x2102)
    optional = bytearray(optional_size)
    struct.pack_into('<H', optional, 0, 0x10b)
    struct.pack_into('<I', optional, 92, 16)                        # directory count
    struct.pack_into('<II', optional, 96 + 2 * 8, section_rva, len(rsrc))
    section = struct.pack('<8sIIIIIIHHI', b'.rsrc', len(rsrc), section_rva, len(rsrc),
                          raw_offset, 0, 0, 0, 0, 0x40000040)
    headers = dos + bytes(lfanew - len(dos)) + coff + bytes(optional) + section
    return headers + bytes(raw_offset - len(headers)) + rsrc


def version_block(key, value=b'', text=False, children=b''):
    """One block of a version resource: length, value length (in UTF-16
    units for text), type, the key, then the value and the children, each
    on a 4-byte boundary."""
    body = struct.pack('<HH', len(value) // 2 if text else len(value), 1 if text else 0)
    body += (key + '\0').encode('utf-16-le')
    body += bytes(-(len(body) + 2) % 4) + value
    body += bytes(-(len(body) + 2) % 4) + children
    return struct.pack('<H', len(body) + 2) + body


def pe_library(is64, exported, imported, product):
    """A DLL with one section holding an export directory, an import table
    naming `imported`, and a version resource whose ProductName is
    `product`: what the doctor reads to tell copies and add-ons apart."""
    lfanew, rva, raw_offset = 0x40, 0x1000, 0x200
    optional_size = 240 if is64 else 224
    data = bytearray()

    def put(chunk, align=4):
        data.extend(bytes(-len(data) % align))
        at = len(data)
        data.extend(chunk)
        return at

    table, offsets = strings(sorted(exported))
    count = len(exported)
    exports = put(bytes(40))
    functions = put(b''.join(struct.pack('<I', 0x2000 + i) for i in range(count)))
    names_at = put(table)
    pointers = put(b''.join(struct.pack('<I', rva + names_at + o) for o in offsets))
    ordinals = put(b''.join(struct.pack('<H', i) for i in range(count)))
    data[exports:exports + 40] = struct.pack('<IIHHIIIIIII', 0, 0, 0, 0, rva + names_at, 1,
                                             count, count, rva + functions, rva + pointers,
                                             rva + ordinals)
    thunk = put(bytes(16))                     # an empty address table
    imports = put(bytes(20 * (len(imported) + 1)))
    for i, name in enumerate(imported):
        name_at = put(name.encode() + b'\0', 2)
        struct.pack_into('<IIIII', data, imports + 20 * i, rva + thunk, 0, 0, rva + name_at,
                         rva + thunk)
    fixed = struct.pack('<13I', 0xFEEF04BD, 0x10000, 0x10001, 0, 0x10001, 0, 0x3F, 0,
                        0x40004, 2, 0, 0, 0)
    strings_block = version_block('ProductName', (product + '\0').encode('utf-16-le'), True)
    info = version_block('VS_VERSION_INFO', fixed, children=version_block(
        'StringFileInfo', children=version_block('040904B0', children=strings_block)))
    resources = put(bytes(3 * 24 + 16))
    info_at = put(info)
    tree = struct.pack('<IIHHHH', 0, 0, 0, 0, 0, 1) + struct.pack('<II', 16, 0x80000018)
    tree += struct.pack('<IIHHHH', 0, 0, 0, 0, 0, 1) + struct.pack('<II', 1, 0x80000030)
    tree += struct.pack('<IIHHHH', 0, 0, 0, 0, 0, 1) + struct.pack('<II', 0x409, 0x48)
    tree += struct.pack('<IIII', rva + info_at, len(info), 0, 0)
    data[resources:resources + len(tree)] = tree
    data.extend(bytes(-len(data) % 0x200))

    dos = b'MZ' + bytes(0x3a) + struct.pack('<I', lfanew)
    coff = b'PE\0\0' + struct.pack('<HHIIIHH', 0x8664 if is64 else 0x14c, 1, 0, 0, 0,
                                   optional_size, 0x2102)
    directories_at = 112 if is64 else 96
    optional = bytearray(optional_size)
    struct.pack_into('<H', optional, 0, 0x20b if is64 else 0x10b)
    struct.pack_into('<I', optional, directories_at - 4, 16)
    struct.pack_into('<II', optional, directories_at, rva + exports, 40)
    struct.pack_into('<II', optional, directories_at + 8, rva + imports, 20 * (len(imported) + 1))
    struct.pack_into('<II', optional, directories_at + 16, rva + resources, len(data) - resources)
    section = struct.pack('<8sIIIIIIHHI', b'.data', len(data), rva, len(data), raw_offset,
                          0, 0, 0, 0, 0x40000040)
    headers = dos + bytes(lfanew - len(dos)) + coff + bytes(optional) + section
    return headers + bytes(raw_offset - len(headers)) + bytes(data)


SEEDS = {
    'elf64-full.so': elf(True, ENTRIES),
    'elf32-no3d.so': elf(False, ENTRIES[:11], hidden=['StandInLastCall'],
                         undefined=['IsKelvara3dKelvara4']),
    'pe32-full.dll': pe(False, ENTRIES),
    'pe64-no-sound-id.dll': pe(True, ENTRIES[:8] + ENTRIES[9:]),
    'pe32-version-debug.dll': pe_with_version(1, 2, 3, True),
    'pe32-private-copy.dll': pe_library(False, ['CreateInstance', 'DestroyInstance'],
                                        ['KERNEL32.dll', 'msvcrt.dll'], 'DynamicKelvara'),
    'pe64-classic-addon.dll': pe_library(True, ['InitModule'],
                                         ['DynamicKelvara.dll', 'KERNEL32.dll'], 'MyShip'),
}

os.makedirs(FOLDER, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(FOLDER, name), 'wb') as out:
        out.write(data)
