# Prints the glyf-table header of a character's glyph: contour count and bounding
# box in font units, read straight from the TrueType file (format 4 cmap only).
# Usage: ttf_glyph_box.py FONT CHAR
import struct,sys
d=open(sys.argv[1],'rb').read()
n=struct.unpack('>H',d[4:6])[0]
tables={}
for i in range(n):
    tag,cs,off,ln=struct.unpack('>4sIII',d[12+16*i:28+16*i]); tables[tag.decode()]=(off,ln)
ho=tables['head'][0]; upem=struct.unpack('>H',d[ho+18:ho+20])[0]; ilf=struct.unpack('>h',d[ho+50:ho+52])[0]
co=tables['cmap'][0]; nt=struct.unpack('>H',d[co+2:co+4])[0]
for i in range(nt):
    pid,eid,off=struct.unpack('>HHI',d[co+4+8*i:co+12+8*i])
    if pid==3 and eid==1: sub=co+off
fmt=struct.unpack('>H',d[sub:sub+2])[0]; assert fmt==4
segx2=struct.unpack('>H',d[sub+6:sub+8])[0]; s=segx2//2
ends=struct.unpack('>%dH'%s,d[sub+14:sub+14+segx2]); starts=struct.unpack('>%dH'%s,d[sub+16+segx2:sub+16+2*segx2])
deltas=struct.unpack('>%dh'%s,d[sub+16+2*segx2:sub+16+3*segx2]); roff=sub+16+3*segx2
ros=struct.unpack('>%dH'%s,d[roff:roff+segx2])
c=ord(sys.argv[2])
for k in range(s):
    if starts[k]<=c<=ends[k]:
        if ros[k]==0: gid=(c+deltas[k])&0xFFFF
        else:
            a=roff+2*k+ros[k]+2*(c-starts[k]); gid=struct.unpack('>H',d[a:a+2])[0]; gid=(gid+deltas[k])&0xFFFF if gid else 0
        break
lo=tables['loca'][0]
if ilf==0: g=struct.unpack('>H',d[lo+2*gid:lo+2*gid+2])[0]*2
else: g=struct.unpack('>I',d[lo+4*gid:lo+4*gid+4])[0]
go=tables['glyf'][0]+g
print(upem, *struct.unpack('>hhhhh', d[go:go + 10]))
