"""Writes the package's icon, the one Add/Remove Programs shows beside the
product: a 32 x 32 picture in 32-bit colour, drawn here rather than kept as
a binary file.

    python3 make_icon.py OUTPUT.ico

The picture: a blue tile with rounded corners and a white ring (an "O").
"""

import math
import struct
import sys

SIZE = 32


def pixel(x, y):
    """Blue, green, red, alpha of the pixel at column x, row y (top row 0)."""
    cx = cy = (SIZE - 1) / 2
    corner = 6
    dx = max(abs(x - cx) - (SIZE / 2 - corner), 0)
    dy = max(abs(y - cy) - (SIZE / 2 - corner), 0)
    if math.hypot(dx, dy) > corner:
        return (0, 0, 0, 0)
    distance = math.hypot(x - cx, y - cy)
    if 7 <= distance <= 11:
        return (255, 255, 255, 255)
    return (160, 82, 31, 255)


def icon():
    rows = [b"".join(struct.pack("4B", *pixel(x, y)) for x in range(SIZE))
            for y in reversed(range(SIZE))]  # a bitmap is stored bottom-up
    pixels = b"".join(rows)
    mask = bytes(SIZE * SIZE // 8)  # all shown: the alpha channel decides
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as output:
        output.write(icon())
