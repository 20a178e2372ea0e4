#!/usr/bin/env python3
"""Reads the resources back from a built orvanta.exe and checks them: the GUI subsystem, the
version information, the application icon group 32512 with its six 32-bit images, and the manifest
whose only content is the Common Controls 6.0.0.0 dependency.

A small reader of the PE format of our own: the section table maps the resource directory's
address to the file, whose three levels (type, name, language) lead to each resource's bytes.
Usage: pe_resources.py ORVANTA_EXE; prints every mismatch and exits 1 when there is one, or 77
(skipped) when the file is absent."""
import os
import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if magic != 0x20B:
            raise ValueError("not a PE32+ (64-bit) executable")
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        # Data directory 2 is the resource table (PE32+: the directories start at offset 112).
        self.resource_rva = struct.unpack_from("<I", data, optional + 112 + 2 * 8)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((rva, max(size, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address {rva:#x} lies in no section")

    def resources(self):
        """{(type, name): bytes} for the first language of each resource."""
        if self.resource_rva == 0:
            return {}
        base = self.offset(self.resource_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<12xHH", self.data, base + directory)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if name & 0x80000000:
                    length = struct.unpack_from("<H", self.data, base + (name & 0x7FFFFFFF))[0]
                    start = base + (name & 0x7FFFFFFF) + 2
                    name = self.data[start:start + 2 * length].decode("utf-16-le")
                yield name, target

        found = {}
        for rtype, names in entries(0):
            for name, languages in entries(names & 0x7FFFFFFF):
                _, leaf = next(entries(languages & 0x7FFFFFFF))
                rva, size = struct.unpack_from("<II", self.data, base + leaf)
                start = self.offset(rva)
                found[(rtype, name)] = self.data[start:start + size]
        return found


def version_strings(block):
    """The fixed file version and the StringFileInfo strings of a VS_VERSIONINFO resource."""
    strings, fixed = {}, None

    def walk(at, end, depth):
        nonlocal fixed
        while at + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", block, at)
            if length == 0:
                return
            key_end = at + 6
            while block[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = block[at + 6:key_end].decode("utf-16-le")
            value = (key_end + 2 + 3) & ~3
            if depth == 0:
                signature, _, ms, ls = struct.unpack_from("<IIII", block, value)
                if signature == 0xFEEF04BD:
                    fixed = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
                children = (value + value_length + 3) & ~3
            elif kind == 1 and depth == 3:  # a String: its value is text, counted in characters
                strings[key] = block[value:value + 2 * value_length].decode("utf-16-le").rstrip("\0")
                children = at + length
            else:
                children = (value + (value_length if kind == 0 else 2 * value_length) + 3) & ~3
            walk(children, at + length, depth + 1)
            at = (at + length + 3) & ~3

    walk(0, len(block), 0)
    return fixed, strings


def check(exe):
    with open(exe, "rb") as f:
        pe = PeFile(f.read())
    problems = []
    if pe.subsystem != IMAGE_SUBSYSTEM_WINDOWS_GUI:
        problems.append(f"subsystem {pe.subsystem}, not the GUI subsystem (2)")
    res = pe.resources()

    version = res.get((RT_VERSION, 1))
    if version is None:
        problems.append("no version resource 1")
    else:
        fixed, strings = version_strings(version)
        if fixed != (0, 2, 0, 0):
            problems.append(f"file version {fixed}, not (0, 2, 0, 0)")
        want = {"CompanyName": "quarvell", "FileDescription": "orvanta", "FileVersion": "0.2.0",
                "ProductName": "orvanta", "ProductVersion": "0.2.0"}
        for key, value in want.items():
            if strings.get(key) != value:
                problems.append(f"version string {key} is {strings.get(key)!r}, not {value!r}")

    group = res.get((RT_GROUP_ICON, 32512))
    if group is None:
        problems.append("no icon group 32512")
    else:
        _, kind, count = struct.unpack_from("<HHH", group, 0)
        sizes = []
        for i in range(count):
            w, h, _, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            w, h = w or 256, h or 256
            sizes.append(w)
            if w != h or bits != 32:
                problems.append(f"icon {icon_id} is {w}x{h} at {bits} bits, not square at 32 bits")
            image = res.get((RT_ICON, icon_id))
            if image is None or len(image) != size:
                problems.append(f"icon image {icon_id} is missing or not {size} bytes")
        if kind != 1 or sorted(sizes) != [16, 24, 32, 48, 64, 256]:
            problems.append(f"icon group 32512 holds sizes {sizes}, not 16, 24, 32, 48, 64 and 256")

    manifest = res.get((RT_MANIFEST, 1))
    if manifest is None:
        problems.append("no manifest resource 1")
    else:
        ns = "{urn:schemas-microsoft-com:asm.v1}"
        root = ET.fromstring(manifest)
        children = [c.tag for c in root]
        identities = [(i.get("name"), i.get("version"))
                      for i in root.iter(f"{ns}assemblyIdentity")]
        if children != [f"{ns}dependency"] or identities != [("Microsoft.Windows.Common-Controls", "6.0.0.0")]:
            problems.append(f"the manifest holds {children} naming {identities}, "
                            "not only the Common Controls 6.0.0.0 dependency")
    return problems


if __name__ == "__main__":
    if not os.path.exists(sys.argv[1]):
        print(f"SKIP: {sys.argv[1]} is absent: build it with make windows")
        sys.exit(77)
    problems = check(sys.argv[1])
    for p in problems:
        print(f"{sys.argv[1]}: {p}")
    sys.exit(1 if problems else 0)
