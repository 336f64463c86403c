#!/usr/bin/python3
"""Checks the built Windows plug-in file: what the host relies on before it runs any code.

    check_aex.py Solvane.aex
    check_aex.py --exe solvane.exe

The host loads only a 64-bit DLL, finds its entry function by name and discovers the effect
through the PIPL resource; a user's machine offers only the system DLLs. With --exe, the
command beside it: a 64-bit program, relocatable, importing only system DLLs. Prints what it
found and exits non-zero listing every difference.
"""
import sys

import pefile

# Every library the plug-in may import: DLLs that ship with every 64-bit Windows. Anything
# else (libstdc++-6.dll, libwinpthread-1.dll, zlib1.dll, an OpenCV DLL) would be missing on
# a user's machine, so the compiler's runtimes and the libraries are linked in statically.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ole32.dll",
               "shell32.dll", "ws2_32.dll", "ntdll.dll", "bcrypt.dll"}

# The PiPL, byte for byte, written out by hand from the property-list layout: a header, then
# per property the vendor "8BIM", key, id 0, data length and data, all little-endian, with
# four-character codes reversed and zero fill to four bytes that the length does not count.
EXPECTED_PIPL = (
    b"\x01\x00" b"\x00\x00\x00\x00" b"\x0c\x00\x00\x00"
    b"MIB8" b"dnik" b"\0\0\0\0" b"\x04\0\0\0" b"TKFe"
    b"MIB8" b"eman" b"\0\0\0\0" b"\x08\0\0\0" b"\x07Solvane"
    b"MIB8" b"gtac" b"\0\0\0\0" b"\x10\0\0\0" b"\x0ePelko Plug-ins\0"
    b"MIB8" b"4668" b"\0\0\0\0" b"\x10\0\0\0" b"entryPointFunc\0\0"
    b"MIB8" b"RVPe" b"\0\0\0\0" b"\x04\0\0\0" b"\x02\0" b"\x00\0"
    b"MIB8" b"RVSe" b"\0\0\0\0" b"\x04\0\0\0" b"\x0d\0" b"\x0f\0"
    b"MIB8" b"REVe" b"\0\0\0\0" b"\x04\0\0\0" b"\x00\x00\x08\x00"
    b"MIB8" b"FNIe" b"\0\0\0\0" b"\x02\0\0\0" b"\0\0" b"\0\0"
    b"MIB8" b"OLGe" b"\0\0\0\0" b"\x04\0\0\0" b"\x40\x00\x00\x06"
    b"MIB8" b"2LGe" b"\0\0\0\0" b"\x04\0\0\0" b"\x00\x14\x00\x00"
    b"MIB8" b"ANMe" b"\0\0\0\0" b"\x10\0\0\0" b"\x0dPelko Solvane\0\0"
    b"MIB8" b"LFea" b"\0\0\0\0" b"\x04\0\0\0" b"\0\0\0\0"
)
PIPL_TYPE = "PIPL"
PIPL_ID = 16000
LANGUAGE_ENGLISH_US = 1033


def check_headers(pe, kind):
    problems = []
    if pe.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS:
        problems.append("not PE32+ (optional header magic 0x%x)" % pe.OPTIONAL_HEADER.Magic)
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]:
        problems.append("machine 0x%x, not x64" % pe.FILE_HEADER.Machine)
    characteristics = pe.FILE_HEADER.Characteristics
    if not characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_EXECUTABLE_IMAGE"]:
        problems.append("file header lacks IMAGE_FILE_EXECUTABLE_IMAGE")
    is_dll = bool(characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_DLL"])
    if is_dll != (kind == "dll"):
        problems.append("a DLL" if is_dll else "file header lacks IMAGE_FILE_DLL")
    # Hosts load plug-ins at any free address: the DLL must be relocatable (and the program too,
    # for address space layout randomisation).
    dll_characteristics = pe.OPTIONAL_HEADER.DllCharacteristics
    for flag in ("IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE", "IMAGE_DLLCHARACTERISTICS_NX_COMPAT"):
        if not dll_characteristics & pefile.DLL_CHARACTERISTICS[flag]:
            problems.append("DLL characteristics lack %s" % flag)
    if characteristics & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_RELOCS_STRIPPED"]:
        problems.append("relocations stripped")
    return problems


def check_exports(pe):
    if not hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
        return ["no export directory"]
    exports = pe.DIRECTORY_ENTRY_EXPORT
    names = [symbol.name.decode() if symbol.name else "#%d" % symbol.ordinal
             for symbol in exports.symbols]
    print("exports: %s (module name %s)" % (", ".join(names), exports.name.decode()))
    problems = []
    if names != ["entryPointFunc"]:
        problems.append("exports %s, expected exactly entryPointFunc" % names)
    if exports.struct.NumberOfFunctions != 1:
        problems.append("%d exported functions" % exports.struct.NumberOfFunctions)
    if any(symbol.forwarder for symbol in exports.symbols):
        problems.append("forwarded export")
    if exports.name.decode() != "Solvane.aex":
        problems.append("export directory names the module %s" % exports.name.decode())
    return problems


def check_imports(pe):
    imported = [entry.dll.decode() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]
    delayed = [entry.dll.decode() for entry in getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])]
    print("imports: %s" % ", ".join(imported + delayed))
    return ["imports %s, not a system DLL" % dll
            for dll in imported + delayed if dll.lower() not in SYSTEM_DLLS]


def find_resources(pe, type_name):
    """Yields (id, language, bytes) of every resource of the named type."""
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return
    for type_entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if type_entry.name is None or str(type_entry.name) != type_name:
            continue
        for id_entry in type_entry.directory.entries:
            for language_entry in id_entry.directory.entries:
                data = language_entry.data.struct
                raw = pe.get_data(data.OffsetToData, data.Size)
                language = language_entry.data.lang | (language_entry.data.sublang << 10)
                yield id_entry.id, language, raw


def first_difference(actual, expected):
    for offset, (a, e) in enumerate(zip(actual, expected)):
        if a != e:
            return offset
    return min(len(actual), len(expected))


def check_pipl(pe):
    found = list(find_resources(pe, PIPL_TYPE))
    print("PIPL resources: %s" % ", ".join("id %s language %d, %d bytes" % (i, lang, len(raw))
                                            for i, lang, raw in found))
    if len(found) != 1:
        return ["%d PIPL resources, expected one" % len(found)]
    resource_id, language, raw = found[0]
    problems = []
    if resource_id != PIPL_ID:
        problems.append("PIPL resource id %s, expected %d" % (resource_id, PIPL_ID))
    if language != LANGUAGE_ENGLISH_US:
        problems.append("PIPL language %d, expected %d" % (language, LANGUAGE_ENGLISH_US))
    if raw != EXPECTED_PIPL:
        offset = first_difference(raw, EXPECTED_PIPL)
        problems.append("PIPL bytes differ at offset %d (%d bytes, expected %d):\n  got      %s\n"
                        "  expected %s" % (offset, len(raw), len(EXPECTED_PIPL),
                                           raw[offset:offset + 16].hex(" "),
                                           EXPECTED_PIPL[offset:offset + 16].hex(" ")))
    return problems


def main(path, kind):
    # Only the directories checked: a full parse reads every relocation of the 11 MB file.
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[
        pefile.DIRECTORY_ENTRY[name] for name in (
            "IMAGE_DIRECTORY_ENTRY_EXPORT", "IMAGE_DIRECTORY_ENTRY_IMPORT",
            "IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT", "IMAGE_DIRECTORY_ENTRY_RESOURCE")])
    problems = check_headers(pe, kind) + check_imports(pe)
    if kind == "dll":
        problems += check_exports(pe) + check_pipl(pe)
    for problem in problems:
        print("FAIL: %s" % problem)
    print("%s: %s" % (path, "bad" if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) == 2:
        sys.exit(main(sys.argv[1], "dll"))
    if len(sys.argv) == 3 and sys.argv[1] == "--exe":
        sys.exit(main(sys.argv[2], "exe"))
    sys.exit(__doc__)
