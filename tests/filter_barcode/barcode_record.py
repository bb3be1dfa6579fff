#!/usr/bin/python3
"""Reads a barcode record (type 4) with struct, independently of the library, and
prints its fields one 'name=value' a line; checks the size rule and the reserved words."""
import struct
import sys

rec = open(sys.argv[1], 'rb').read()
tag, typ, size = struct.unpack_from('<4sII', rec, 0)
assert tag == b'FLAT' and typ == 4, (tag, typ)
assert size == len(rec), (size, len(rec))

def u32(o): return struct.unpack_from('<I', rec, o)[0]
def i32(o): return struct.unpack_from('<i', rec, o)[0]
def f64(o): return struct.unpack_from('<d', rec, o)[0]
def text(o, units):
    raw = rec[o:o + 2 * units]
    end = len(raw)
    for k in range(0, len(raw), 2):
        if raw[k] == 0 and raw[k + 1] == 0:
            end = k
            break
    return raw[:end].decode('utf-16-le')

out = []
def put(name, value): out.append('%s=%s' % (name, value))

put('layer', u32(16)); put('color', u32(24)); put('flags', u32(20))
put('showflag', u32(360)); put('showtext', text(364, 256)); put('name', text(876, 256))
for i in range(4):
    x, y, z, s = struct.unpack_from('<dddI', rec, 2424 + 32 * i)
    put('adjust%d' % i, '%g,%g,%g,%d' % (x, y, z, s))
x, y, z, s = struct.unpack_from('<dddI', rec, 2552)
put('center', '%g,%g,%g,%d' % (x, y, z, s))
for name, off in [('Type', 2584), ('Height', 2588), ('NarrowWidth', 2592)]:
    put(name, u32(off))
put('Text', text(2596, 1024))
for k, name in enumerate(['Code39Checksum', 'Reverse', 'BWReverse', 'ShortPDF417']):
    put(name, u32(4644 + 4 * k))
for k, name in enumerate(['Top_Space', 'Left_Space', 'Middle_Space', 'Right_Space', 'Bottom_Space']):
    put(name, '%g' % f64(4664 + 8 * k))
for k, name in enumerate(['Pdf_ErrorLevel', 'Pdf_Row', 'Pdf_Col', 'QRCode_Level', 'QRCode_Version',
                          'QRCode_AutoExtent']):
    put(name, u32(4704 + 4 * k))
put('QRCode_MaskNo', i32(4728))
put('unit', '%g' % f64(4736))
for k, name in enumerate(['DM_Row', 'DM_Col', 'DM_AutoSize', 'DM_FillMode', 'DM_FillInterval', 'DM_Radius',
                          'DM_RectSize', 'DM_PointDelay', 'DM_DotBegin', 'QRCode_DotBegin', 'QRCode_FollMode',
                          'QRCode_PointDelay', 'QRCode_Radius', 'QRCode_Size', 'QRCode_Interval', 'FixedSize',
                          'IgnoreLB', 'IgnoreSpace', 'QRCode_ContentIdx', 'QRCode_MultipleDotN', 'QRcode_DelBlock',
                          'QRcode_DelBlock_Num']):
    put(name, u32(4744 + 4 * k))
put('Fill_Attr', '%d,%g,%g,%d' % (u32(4832), f64(4840), f64(4848), u32(4856)))
put('Fill', u32(4864))
put('Barcode_RectMask', ','.join('%g' % f64(4872 + 8 * k) for k in range(4)))
put('ContentEnabled', u32(4904))
etag, etype, esize = struct.unpack_from('<4sII', rec, 4912)
assert etag == b'FLAT' and etype == 2 and esize == 2424, (etag, etype, esize)
put('ContentReserved1', u32(7336)); put('ContentReserved2', u32(7340))
assert u32(7344) == 0
for k, name in enumerate(['SaveInDB', 'CheckMarked', 'DefaultTableName']):
    put(name, u32(7352 + 4 * k))
put('TableName', text(7364, 256))
f = 7880
put('font', '%d,%s,%g,%g,%g,%g,%d,%d,%d' % (u32(f), text(f + 4, 1024), f64(f + 2056), f64(f + 2064),
                                           f64(f + 2072), f64(f + 2080), u32(f + 2088), u32(f + 2092),
                                           u32(f + 2096)))
put('fontfill', '%d,%g,%g,%d' % (u32(f + 2104), f64(f + 2112), f64(f + 2120), u32(f + 2128)))
put('fontvalues', '%g,%g,%g,%d' % (f64(f + 2136), f64(f + 2144), f64(f + 2152), u32(f + 3200)))
put('fontpaths', '%s|%s' % (text(f + 2160, 260), text(f + 2680, 260)))
c = 11088
put('chars', '%d,%d,%d,%d,%d,%s' % (u32(c), u32(c + 8), u32(c + 12 + 4 * 127), u32(c + 524 + 4 * 5),
                                    u32(c + 524), text(c + 1036 + 512 * 65, 256)))
# Reserved words carry nothing: no stale memory reaches a record.
for off in (2580, 4660, 4732, 4868, 4908, 7348, 7876, 77676, f + 2052, f + 2100, f + 3204):
    assert u32(off) == 0, off
for k, name in enumerate(['AztecFlag1', 'AztecFlag2', 'CustomRows', 'CustomCols']):
    put(name, u32(77660 + 4 * k))

sizes = [0, 520, 3212, 780, 2124, 460, 13832, 12, 12, 12, 12, 4372, 3144, 4128, 24, 2596, 3404, 16, 2076, 7212,
         2068]
off, n = 77680, 0
while off < size:
    t, cat = u32(off), i32(off + 4)
    assert 1 <= t <= 20, t
    extra = ''
    if t == 1: extra = text(off + 8, 256)
    if t == 11: extra = str(i32(off + 520))
    if t == 18: extra = text(off + 28, 1024)
    put('element%d' % n, '%d,%d,%s' % (t, cat, extra))
    off += sizes[t]
    n += 1
assert off == size, (off, size)
print('\n'.join(out))
