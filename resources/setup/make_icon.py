"""Draws tool.ico, the product shortcuts' icon in the demo payload: a kestrel-blue
rounded square with a white "K", at 16, 32 and 48 pixels.

usage: make_icon.py OUT.ico
"""
import sys

from PIL import Image, ImageDraw

size = 256
image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
draw = ImageDraw.Draw(image)
draw.rounded_rectangle((8, 8, size - 8, size - 8), radius=48, fill=(32, 96, 168, 255))
white = (255, 255, 255, 255)
draw.rectangle((72, 56, 112, 200), fill=white)
draw.polygon([(112, 128), (168, 56), (208, 56), (140, 128)], fill=white)
draw.polygon([(112, 128), (140, 128), (208, 200), (168, 200)], fill=white)
image.save(sys.argv[1], sizes=[(16, 16), (32, 32), (48, 48)])
