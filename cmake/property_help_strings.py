#!/usr/bin/env python3
"""Adds the help strings of dispatch-interface properties to a type library that widl wrote.

widl accepts no helpstring attribute on a dispinterface property and writes its variable
records without one, so the IDL states a property's help string in a comment after the
declaration, which this step reads:

    [id(OFC_DISPID_DoMain)] BSTR DoMain;  // helpstring("DoMain")

For each such property the help string is appended to the library's string table and the
property's record gains the optional help-context and help-string fields, as a type library
compiler writes them; every file offset behind an insertion moves along.

usage: property_help_strings.py IDL TYPELIB
"""
import re
import struct
import sys

HEADER_FIELDS = 21
HELP_DLL_FLAG = 0x100
SEGMENTS = 15
TYPEINFO_SEGMENT = 0
STRING_SEGMENT = 8
TKIND_DISPATCH = 4
VAR_RECORD_PLAIN = 0x14  # Info, DataType, Flags, VarKind, OffsValue
NAME_SEGMENT = 7


def property_help(idl_text):
    found = re.findall(r'\]\s*\w+\s+(\w+)\s*;\s*//\s*helpstring\("([^"]*)"\)', idl_text)
    return dict(found)


class Library:
    def __init__(self, data):
        self.data = bytearray(data)
        header = struct.unpack_from('<%di' % HEADER_FIELDS, self.data, 0)
        if header[0] != 0x5446534D:
            raise SystemExit('not an MSFT type library')
        self.typeinfo_count = header[8]
        offsets_at = HEADER_FIELDS * 4 + (4 if header[5] & HELP_DLL_FLAG else 0)
        self.typeinfo_offsets = struct.unpack_from('<%di' % self.typeinfo_count, self.data,
                                                   offsets_at)
        self.segments_at = offsets_at + 4 * self.typeinfo_count

    def int_at(self, position):
        return struct.unpack_from('<i', self.data, position)[0]

    def set_int(self, position, value):
        struct.pack_into('<i', self.data, position, value)

    def segment(self, index):
        return struct.unpack_from('<2i', self.data, self.segments_at + 16 * index)

    def typeinfo_at(self, index):
        return self.segment(TYPEINFO_SEGMENT)[0] + self.typeinfo_offsets[index]

    def insert(self, position, data):
        """Inserts bytes and moves every segment and member block that lies behind them."""
        self.data[position:position] = data
        for index in range(SEGMENTS):
            at = self.segments_at + 16 * index
            offset = self.int_at(at)
            if offset != -1 and offset >= position:
                self.set_int(at, offset + len(data))
        for index in range(self.typeinfo_count):
            at = self.typeinfo_at(index) + 4
            if self.int_at(at) >= position:
                self.set_int(at, self.int_at(at) + len(data))

    def add_string(self, text):
        """Appends a string to the string table; returns its offset in the table."""
        offset, length = self.segment(STRING_SEGMENT)
        encoded = text.encode('ascii')
        entry = struct.pack('<H', len(encoded)) + encoded
        entry += b'W' * (-len(entry) % 4)
        self.insert(offset + length, entry)
        self.set_int(self.segments_at + 16 * STRING_SEGMENT + 4, length + len(entry))
        return length

    def name(self, offset):
        # A name entry: hreftype, next hash, then the length in its low byte and the text.
        at = self.segment(NAME_SEGMENT)[0] + offset
        length = self.data[at + 8]
        return self.data[at + 12:at + 12 + length].decode('ascii')

    def dispatch_properties(self):
        """(name, record position, block position) of every dispinterface property."""
        for index in range(self.typeinfo_count):
            base = self.typeinfo_at(index)
            kind = self.int_at(base) & 0xF
            block = self.int_at(base + 4)
            elements = self.int_at(base + 24)
            functions, variables = elements & 0xFFFF, (elements >> 16) & 0xFFFF
            if kind != TKIND_DISPATCH or not variables:
                continue
            records = self.int_at(block)
            arrays = block + 4 + records
            for v in range(variables):
                member = functions + v
                name = self.int_at(arrays + 4 * (functions + variables + member))
                offset = self.int_at(arrays + 4 * (2 * (functions + variables) + member))
                yield self.name(name), block + 4 + offset, block

    def add_property_help(self, wanted, help_text):
        if wanted not in (name for name, _, _ in self.dispatch_properties()):
            raise SystemExit('no dispatch-interface property %s in the library' % wanted)
        # The string goes in first; the property's record is found again behind it.
        string = self.add_string(help_text)
        for name, record, block in self.dispatch_properties():
            if name != wanted:
                continue
            info = self.int_at(record)
            if info & 0xFFFF != VAR_RECORD_PLAIN:
                raise SystemExit('%s: its record already carries optional fields' % name)
            end = record + VAR_RECORD_PLAIN
            if end != block + 4 + self.int_at(block):
                raise SystemExit('%s: its record is not the last of its block' % name)
            self.insert(end, struct.pack('<2i', 0, string))
            self.set_int(record, (info & ~0xFFFF) | (VAR_RECORD_PLAIN + 8))
            self.set_int(block, self.int_at(block) + 8)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    idl, typelib = sys.argv[1:]
    with open(idl, encoding='utf-8') as source:
        wanted = property_help(source.read())
    with open(typelib, 'rb') as compiled:
        library = Library(compiled.read())
    for name, help_text in wanted.items():
        library.add_property_help(name, help_text)
    with open(typelib, 'wb') as compiled:
        compiled.write(library.data)


if __name__ == '__main__':
    main()
