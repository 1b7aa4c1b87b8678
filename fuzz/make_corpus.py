#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus/<target>/.

Run it again after changing a seed; the files it writes are committed.
Archive seeds are in the archive target's short form: the first 368 bytes
(header and eight name slots) as they lie in the archive, then the archive
from the offset table (32144) on.
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
HEAD = 112 + 8 * 32
TABLE = 32144


def field(text):
    b = text.encode("cp932") if isinstance(text, str) else text
    return b + b"\0" * (32 - len(b))


def pattern(seed, size):
    x = (2166136261 ^ seed) & 0xFFFFFFFF
    out = bytearray()
    for _ in range(size):
        x = (x * 16777619 + 0x9E3779B9) & 0xFFFFFFFF
        out.append(x >> 24)
    return bytes(out)


def archive(names, entries, count=None, offsets=None, options=b"", truncate=None):
    """Short form of an archive; `entries` are (name, size) with sizes packed
    after the offset table unless `offsets` are given."""
    n = len(entries) if count is None else count
    head = field(names[0]) + field(names[1]) + field(names[2]) + struct.pack("<i", n)
    head += options.ljust(12, b"\0")
    for name, _ in entries[:8]:
        head += field(name)
    head = head.ljust(HEAD, b"\0")
    if offsets is None:
        offsets = [TABLE + 4 * (len(entries) + 1)]
        for _, size in entries:
            offsets.append(offsets[-1] + size)
    tail = b"".join(struct.pack("<i", o) for o in offsets)
    tail += b"".join(pattern(i, size) for i, (_, size) in enumerate(entries))
    seed = head + tail
    return seed[:truncate] if truncate is not None else seed


def archive_seeds():
    std = ("Orvenna", "Orvenna", "Orvenna.exe")
    return {
        "valid": archive(std, [("Orvenna.exe", 1500), ("ソフト表.txt", 7), ("empty", 0), ("k1024", 1024)]),
        "count-zero": archive(std, [], count=0),
        "count-minus-one": archive(std, [], count=-1),
        "count-top-bit": archive(std, [], count=-0x80000000),
        "count-1001": archive(std, [("a", 1)], count=1001),
        "count-1002": archive(std, [], count=1002),
        "truncated-header": archive(std, [], truncate=50),
        "truncated-offsets": archive(std, [("a", 3)], truncate=HEAD + 5),
        "no-nul": archive((b"D" * 32, "F", "L"), []),
        "name-no-nul": archive(std, [(b"x" * 32, 4)]),
        "decreasing": archive(std, [("a", 0), ("b", 0)], offsets=[TABLE + 40, TABLE + 12, TABLE + 20]),
        "past-end": archive(std, [("a", 2)], offsets=[TABLE + 8, TABLE + 9000]),
        "traversal": archive(std, [("ok", 2), ("..\\up", 3), ("a/b", 1), ("CON.txt", 1)]),
        "folder-traversal": archive(("D", "..", "L"), [("a", 1)]),
        "trail-5c": archive(("表示", "ソフト", "表.exe"), [("ソ", 3), ("表\\", 1)]),
        "drive-top": archive(std, [("a", 5)], options=b"\x01"),
        "long-root": archive(std, [("n" * 31, 5), ("short", 2)], options=b"\xfa"),
        "long-profile": archive(std, [("d" * 31, 5)], options=b"\x00\xf0"),
        "empty-profile-xp": archive(std, [("a", 1)], options=b"\x00\xff\x01"),
        "xp": archive(std, [("a", 2049)], options=b"\x00\x00\x01"),
        "duplicate-names": archive(std, [("same", 9), ("same", 2)]),
        "data-only": archive(std, [("d.dat", 3000)], options=b"\x00\x00\x00\x01"),
        "no-desktop": archive(std, [("Orvenna.exe", 10)], options=b"\x00\x00\x00\x00\xff"),
        "long-desktop": archive(("d" * 31, "F", "L.exe"), [("L.exe", 1)], options=b"\x00\x00\x00\x00\xf0"),
        "bad-display": archive(("a\\b", "F", "L.exe"), [("L.exe", 1)]),
        "short-name-entry": archive(std, [("Orvenna Application.exe", 4), ("ORVENN~1.EXE", 2), ("ORVE~JT4.EXE", 1)]),
        "short-name-folder": archive(("ORVENN~1", "COMM~CP1", "ORVE~JT4.EXE"), [("ORVE~JT4.EXE", 1)]),
        "tilde-names": archive(("a~b long", "Orvenna ~1", "ミ1.exe"), [("ミ1.exe", 1), ("ＯＲ～１.EXE", 2), ("README.T~1", 3)]),
    }


def path_seeds():
    sep = b"\0"
    return {
        "exe": "C:\\kit\\pellisor.exe".encode() + sep + b"C:\\ProgramData" + sep + b"\x06",
        "xp": "D:\\セットアップ\\pellisor.exe".encode("cp932") + sep + b"C:\\Documents and Settings\\All Users" + sep + b"\x05",
        "trail-5c": "E:\\ソフト\\表\\".encode("cp932") + sep + sep + b"\x0a",
        "slashes": b"C:/a/b\\c" + sep + b"P" * 300 + sep + b"\x06",
        "long": b"C:\\" + b"x" * 260 + b"\\p.exe",
        "unc": b"\\\\server\\share\\p.exe",
        "name": "データ.txt".encode("cp932"),
        "device": b"com1 .log",
        "lead-end": b"ok\x95",
        "dots": b"..",
        "short-windows": b"COMMON~1",
        "short-windows-ext": "ｵﾙｳﾞｪ~1.EXE".encode("cp932"),
        "short-wine": b"ORVE~JT4.EXE",
        "short-wine-pad": b"_~~~~AEF.DAT",
        "short-double-byte": "オルヴ~1.EXE".encode("cp932"),
        "tilde-long": b"a~b long name.txt",
        "tilde-ext": b"README.T~1",
        "trail-7e": "ミ1.txt".encode("cp932"),
        "full-width-tilde": "ＯＲ～１.EXE".encode("cp932"),
    }


def name(text):
    b = text.encode("cp932") if isinstance(text, str) else text
    return bytes([len(b)]) + b


def roundtrip_seeds():
    header = name("Orvenna") + name("Orvenna") + name("Orvenna.exe")
    return {
        "entries": b"\0" + header + name("a.txt") + struct.pack("<H", 5) + name("ソ.bin") + struct.pack("<H", 1025)
        + name("") + struct.pack("<H", 0) + name("k") + struct.pack("<H", 1024),
        "bad-names": b"\0" + header + name("..\\x") + struct.pack("<H", 3) + name(b"a\0b") + struct.pack("<H", 1),
        "long-name": b"\0" + name("x" * 32) + name("F") + name("L"),
        "pad-1001": b"\x02" + struct.pack("<H", 1000) + header + name("a") + struct.pack("<H", 7),
        "pad-1002": b"\x02" + struct.pack("<H", 1002) + header,
        "tables-2g": b"\x01" + header + name("a") + struct.pack("<I", 0x7FFFFFFF - 32152)
        + name("b") + struct.pack("<I", 1),
        "short-names": b"\0" + name("Orvenna") + name("COMMON~1") + name("ORVENN~1.EXE")
        + name("Orvenna Application.exe") + struct.pack("<H", 3) + name("ORVENN~1.EXE") + struct.pack("<H", 2)
        + name("a~b long name.txt") + struct.pack("<H", 1),
        "tables": b"\x01" + header + name("a") + struct.pack("<I", 0) + name("b") + struct.pack("<I", 100000),
    }


def main():
    for target, seeds in (("archive", archive_seeds()), ("path", path_seeds()), ("roundtrip", roundtrip_seeds())):
        folder = os.path.join(HERE, "corpus", target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for seed_name, data in seeds.items():
            with open(os.path.join(folder, seed_name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
