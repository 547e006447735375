#!/usr/bin/env bash
# Makes the fuzz targets' seed corpus in fuzz/corpus/: small valid inputs of
# each reader, from the project's own samples and from Debian's tools
# (protoc, cjpeg, rsvg-convert, python3, and Chromium for the network
# events it sends). Run again after changing it; the files are kept in the
# repository so that the replay needs none of these tools.
set -euo pipefail
cd "$(dirname "$0")/.."
out=fuzz/corpus
rm -rf "$out"
mkdir -p "$out"/{result_file,script_file,script_macro,ini_file,update_list,bmp_reader,jpeg_recompress,image_decode}
mkdir -p "$out"/{jsmin,layout,network_events,skin_archive,history,settings_store}

# Result files: a collection with one titled item holding one page.
protoc --encode=Kestrin.pbFerroluxResultDataCollection -Ischema schema/pbHttpResultNode.proto \
  > "$out/result_file/one_page.lxr" <<'TEXT'
FerroluxResultDataCollection {
  DataTitle: "示例页面"
  HttpResultQueueNodes {
    m_stResultHeader { m_btResultType: 1 m_iErrorCode: 0 m_szTaskInitTime: "2026-12-17 10:00:00" }
    m_stHttpResult {
      m_pBaseDocumentURL: "http://127.0.0.1/index.html"
      m_pFirstElementData { }
      m_stNewAddInfo { }
    }
  }
}
TEXT
printf '' > "$out/result_file/empty.lxr"

cp script/testdata/*.ksx "$out/script_file/"

printf '[General]\r\nName = padded value \r\nquoted="  x  "\r\n[limits]\nnumber=2147483648\n; comment\n' \
  > "$out/ini_file/settings.ini"

cat > "$out/update_list/UpdateXml.xml" <<'TEXT'
<?xml version="1.0"?>
<files>
  <file>
    <name>Gantrix</name><version>1.0</version><downloadUrl>/files/Gantrix</downloadUrl>
    <filesize>3</filesize><dir>\</dir><fileMd5>0123456789abcdef0123456789abcdef</fileMd5><type>runonce</type>
  </file><file><name>a.dat</name><dir>\sub\</dir></file>
</files>
TEXT

python3 - "$out" <<'PY'
import struct, sys, zlib
out = sys.argv[1]

def bmp(width, height, bits):
    palette = b''.join(struct.pack('<BBBB', i, i, i, 0) for i in range(256)) if bits == 8 else b''
    row = ((width * bits // 8) + 3) & ~3
    pixels = bytes((x * 37 + y * 11) & 0xFF for y in range(height) for x in range(row))
    offset = 54 + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + palette + pixels

open(f'{out}/bmp_reader/rgb.bmp', 'wb').write(bmp(5, 3, 24))
open(f'{out}/bmp_reader/grey.bmp', 'wb').write(bmp(4, 4, 8))
open(f'{out}/jpeg_recompress/rgb.bmp', 'wb').write(bmp(8, 8, 24))

def png(width, height):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\x00' + b''.join(bytes((x * 40 & 255, y * 60 & 255, 128, 255)) for x in range(width))
                    for y in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))

picture = png(6, 4)
open(f'{out}/image_decode/picture.png', 'wb').write(picture)
icon = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 6, 4, 0, 0, 1, 32, len(picture), 22) + picture
open(f'{out}/image_decode/icon.ico', 'wb').write(icon)
PY
cjpeg -quality 75 "$out/bmp_reader/rgb.bmp" > "$out/jpeg_recompress/small.jpg"
cp "$out/jpeg_recompress/small.jpg" "$out/image_decode/small.jpg"

cat > "$out/jsmin/sample.js" <<'TEXT'
// A comment
var re = /[/ ]+/g, s = "a // b", t = 'c /* d */';
function add(a, b) { /* sum */ return a + + b; }
if (x) {
  y = x / 2 / 3;
}
TEXT

cat > "$out/jsmin/template.js" <<'TEXT'
const url = `http://example.com/${base}`; // a comment
const t = `it's ${ {a: '}'}.a } and ${`nested ${ x /* } */ / 2 }`} \` done`;
const r = `${ s.replace(/[`}]/g, "'") }`;
TEXT

layout='<Window size="200,200"><Font name="x" size="12" default="true"/><VerticalLayout><Label text="标签"/><List name="list" height="80"><ListLabelElement text="a"/><ListLabelElement text="b"/></List><HorizontalLayout><Button text="OK" width="50"/><Edit width="80"/><Option group="g" text="1"/><Option group="g" text="2"/></HorizontalLayout></VerticalLayout></Window>'
printf '%s\0\x02\x0a\x0a\x00\x00\x03\x0a\x0a\x00\x00\x07\x14\x3c\x00\x01\x08\x40\x80\x41\x00' "$layout" \
  > "$out/layout/controls.bin"
cp skin/layouts/*.xml "$out/layout/"

# Network events: what Chromium sends while it loads a small local site.
python3 fuzz/record_network_events.py "$out/network_events"

# The skin archive: a few of the skin's own files, packed and stored.
rsvg-convert -o "$out/skin_archive/multi_scripts.png" skin/images/multi_scripts.svg
python3 - "$out/skin_archive" <<'PY'
import os, sys, zipfile
out = sys.argv[1]
picture = os.path.join(out, 'multi_scripts.png')
with zipfile.ZipFile(os.path.join(out, 'small_skin.zip'), 'w') as archive:
    archive.write('skin/layouts/Shadow.xml', 'Shadow.xml', zipfile.ZIP_DEFLATED)
    archive.write('skin/layouts/TabControl.xml', 'TabControl.xml', zipfile.ZIP_STORED)
    archive.write(picture, 'multi_scripts.png', zipfile.ZIP_STORED)
os.remove(picture)
PY

# history.ini as the history pane writes it, and as a hand may have edited it.
cat > "$out/history/history.ini" <<'TEXT'
[RESOURCE0]
Type=0
Url=http://www.kestrin.com.cn/ferrolux/
Title=衡岚
Count=3
ImagePath=/home/user/Documents/Kestrin/Ferrolux3.0/{6F9619FF-8B86-d011-B42D-00C04FC964FF}.png
FavIcon=/home/user/Documents/Kestrin/Ferrolux3.0/www.kestrin.com.cn.png
[RESOURCE1]
Type=0
Url=https://example.org:8443/a?b=c#d
Title="  padded title  "
Count=1
ImagePath=
FavIcon=
TEXT
printf '[resource2]\r\ntype = 1\r\nurl=/etc/hostname\r\ntitle=hostname\r\ncount=2147483648\r\n[RESOURCE3]\nTitle=no address\n' \
  > "$out/history/hand_edited.ini"

# Script macros: eight bytes for the random numbers and the tick counter,
# then a value as a script types it.
for text in '$DATE(yyyy-mm-dd hh:mi:ss)' '$DATE(MONTH DAY yy,-400)$STRING(\$, \w)' \
  '$RANDOM(100,-5)$SELECT(a,b,c)' '$RANDOM$SELECT()$STRING(x)' 'plain value'; do
  name=$(printf '%s' "$text" | md5sum | cut -c1-8)
  { printf '\x07\x00\x00\x00\x00\x00\x00\x80'; printf '%s' "$text"; } > "$out/script_macro/$name.txt"
done

# config.ini as Ferrolux writes it (some keys), and as a hand may have edited it.
cat > "$out/settings_store/config.ini" <<'TEXT'
[general]
defdatapath=/home/user/Documents/Kestrin/Ferrolux3.0/Data/
language=0
timeout=60
popupwindow=1
errorwindow=1
jsenabled=1
activex=0
disablecache=1
firstheight=600
startcloud=0
[pagestructweight]
keepalive=9
gziptext=20
compressimage=20
cachestatic=20
combinejscss=5
minifyjs=8
cookies=5
noetags=5
usecdn=8
[pageperformance]
downloadspeed=>120>80>50>30>0>5
firstscreentime=<1<3<4<5<8<8
pagestruct=">85>75>60>40>0>50"
[detailcolumn]
no=1
url=0
ayncload=1
requesttype=1
TEXT
printf '[General]\r\nTimeOut = 2147483648\r\nfirstheight=-7\r\n[PAGEPERFORMANCE]\r\npaintspeed=<<<\r\naveragednstime=>99999999999>1\r\n' \
  > "$out/settings_store/hand_edited.ini"
