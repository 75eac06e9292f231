"""Writers for the image files windres takes: BMP, monochrome CUR and ICO.

Pixels come in as rows of (r, g, b) integer tuples, top row first.
"""
import struct

BI_RGB = 0


def _info_header(width, height, bit_count, image_size, colours_used=0):
    # BITMAPINFOHEADER; 2835 px/m is 72 dpi, the usual value.
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bit_count, BI_RGB,
                       image_size, 2835, 2835, colours_used, 0)


def _dib_rows(rows, bit_count):
    """Bottom-up pixel rows, each padded to four bytes."""
    out = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r)) if bit_count == 24 else bytes((b, g, r, 255))
        line += b'\0' * (-len(line) % 4)
        out += line
    return bytes(out)


def bmp_bytes(rows, bit_count):
    """A BMP file of 24 or 32 bits per pixel (the 32-bit alpha byte is opaque)."""
    if bit_count not in (24, 32):
        raise ValueError('unsupported bit depth %d' % bit_count)
    height, width = len(rows), len(rows[0])
    pixels = _dib_rows(rows, bit_count)
    header_size = 14 + 40
    file_header = struct.pack('<2sIHHI', b'BM', header_size + len(pixels), 0, 0, header_size)
    return file_header + _info_header(width, height, bit_count, len(pixels)) + pixels


def _mask_rows(bits):
    """1-bit rows (lists of 0/1), bottom-up, padded to four bytes."""
    out = bytearray()
    for row in reversed(bits):
        line = bytearray((len(row) + 7) // 8)
        for x, bit in enumerate(row):
            if bit:
                line[x // 8] |= 0x80 >> (x % 8)
        line += b'\0' * (-len(line) % 4)
        out += line
    return bytes(out)


def cursor_bytes(white, opaque, hot_spot):
    """A 1-bit .cur file: `opaque` marks drawn pixels, `white` which of them are white."""
    size = len(white)
    xor = _mask_rows(white)
    and_mask = _mask_rows([[0 if o else 1 for o in row] for row in opaque])
    palette = struct.pack('<II', 0x000000, 0xFFFFFF)
    image = _info_header(size, size * 2, 1, len(xor) + len(and_mask), 2) + palette + xor + and_mask
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', size, size, 2, 0, hot_spot[0], hot_spot[1], len(image), 6 + 16)
    return directory + entry + image


def _icon_images(images):
    """The image of each icon size as an .ico file and an RT_ICON resource hold it."""
    blobs = []
    for rows in images:
        size = len(rows)
        colour = bytearray()
        for row in reversed(rows):
            for r, g, b, a in row:
                colour += bytes((b, g, r, a))
        # The AND mask keeps old 1-bit-alpha renderers right: transparent where alpha is low.
        and_mask = _mask_rows([[1 if a < 128 else 0 for _, _, _, a in row] for row in rows])
        blobs.append(_info_header(size, size * 2, 32, len(colour) + len(and_mask))
                     + bytes(colour) + and_mask)
    return blobs


def icon_bytes(images):
    """An .ico file of 32-bit images given as rows of (r, g, b, a) tuples."""
    blobs = _icon_images(images)
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for rows, blob in zip(images, blobs):
        size = len(rows)
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    return bytes(out)


def icon_resources(images, first_id):
    """The same icon as resources: one RT_ICON image per size, numbered from first_id, and
    the RT_GROUP_ICON directory that names them. Several groups can share the images."""
    blobs = _icon_images(images)
    group = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    for number, (rows, blob) in enumerate(zip(images, blobs)):
        size = len(rows)
        group += struct.pack('<BBBBHHIH', size % 256, size % 256, 0, 0, 1, 32, len(blob), first_id + number)
    return blobs, bytes(group)
