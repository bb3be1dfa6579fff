#!/usr/bin/python3
"""Reads a bitmap record (type 6) with struct, independently of the library, and checks
it against the BMP file it was loaded from. Prints the record's fields, then "ok"."""
import struct
import sys

rec = open(sys.argv[1], 'rb').read()
bmp = open(sys.argv[2], 'rb').read()

tag, typ, size = struct.unpack_from('<4sII', rec, 0)
assert tag == b'FLAT', tag
assert typ == 6, typ
assert size == len(rec), (size, len(rec))
image_size, offset = struct.unpack_from('<II', rec, 2588)
names = ['gray_level', 'sweep_dir', 'sweep_start_pos', 'sweep_prec', 'interval_x', 'interval_y']
fields = dict(zip(names, struct.unpack_from('<6I', rec, 2596)))
fields['ascent'] = struct.unpack_from('<d', rec, 2624)[0]
names = ['lattice', 'DotAlgorithm', 'nThreshold', 'invert', 'transparent', 'vision', 'bLightContrast',
         'bGamma', 'bSmooth', 'bSharpen']
fields.update(zip(names, struct.unpack_from('<10I', rec, 2632)))
fields['nContrast'] = struct.unpack_from('<i', rec, 2672)[0]
fields['fLight'], fields['fGamma'] = struct.unpack_from('<dd', rec, 2680)
fields['Specific_DPI'], fields['bShowSrcColor'] = struct.unpack_from('<II', rec, 2704)
hsize, width, height, planes, bits = struct.unpack_from('<IiiHH', rec, 2712)

entries = 1 << bits if bits <= 8 else 0
expected_offset = 2756 + 4 * entries + max(hsize - 40, 0)
assert offset == expected_offset, (offset, expected_offset)
assert size == offset + image_size, (size, offset, image_size)

# The BMP file: header, table and rows as the record must carry them.
b_offset = struct.unpack_from('<I', bmp, 10)[0]
b_hsize = struct.unpack_from('<I', bmp, 14)[0]
assert rec[2712:2712 + hsize] == bmp[14:14 + hsize], 'header differs'
b_table = bmp[14 + b_hsize:b_offset]
table = rec[2712 + hsize:2712 + hsize + 4 * entries]
if entries:
    assert table[:len(b_table)] == b_table[:len(table)], 'table differs'
    assert set(table[len(b_table):]) <= {0}, 'table padding is not zero'
assert rec[offset:offset + image_size] == bmp[b_offset:], 'pixels differ'
assert set(rec[2712 + hsize + 4 * entries:offset]) <= {0}, 'reserved bytes are not zero'

for k in sorted(fields):
    print('%s=%s' % (k, fields[k]))
print('width=%d height=%d bits=%d size=%d' % (width, height, bits, size))
print('ok')
