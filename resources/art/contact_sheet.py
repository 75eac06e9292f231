#!/usr/bin/python3
"""Lays the generated artwork out as the windows will show it, for a look by eye:
the three wizard pages and the three message dialog kinds with their captions mocked
in a CJK font, plus every small piece enlarged. Needs Pillow; not part of the build.

usage: contact_sheet.py ART_FOLDER OUTPUT.png
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

DESKTOP = (90, 110, 90)
KEY = (255, 0, 0)
FONT = '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc'


class Sheet:
    def __init__(self, folder):
        self.folder = folder
        self.font = ImageFont.truetype(FONT, 12) if os.path.exists(FONT) else ImageFont.load_default()

    def load(self, name):
        return Image.open(os.path.join(self.folder, name)).convert('RGB')

    def text(self, im, xy, s, colour=(0, 0, 0)):
        ImageDraw.Draw(im).text(xy, s, fill=colour, font=self.font)

    def wizard(self, page):
        im = self.load('wizard_background.bmp')
        draw = ImageDraw.Draw(im)
        for x in (496, 522):
            im.paste(self.load('title_separator.bmp'), (x, 2))
        im.paste(self.load('minimise_normal.bmp'), (499, 2))
        im.paste(self.load('close_hover.bmp' if page == 1 else 'close_normal.bmp'), (525, 2))
        self.text(im, (10, 8), 'Kestrane-安装向导')
        for i, name in enumerate(('选择', '安装', '完成')):
            self.text(im, (25 + 50 * i, 51), name, (255, 255, 255) if i == page else (51, 51, 51))
        im.paste(self.load('step_underline.bmp'), (19 + 50 * page, 69))
        for x in (60, 110):
            draw.line([(x, 53), (x + 4, 57), (x - 1, 62)], fill=(51, 51, 51))
        heading = ('选择程序安装目录', '安装状态', '完成状态')[page]
        self.text(im, (25, 250), heading)
        end = 35 + int(draw.textlength(heading, font=self.font))
        im.paste(self.load('heading_rule.bmp').resize((530 - end, 1), Image.NEAREST), (end, 255))
        if page == 0:
            draw.rectangle((20, 75, 529, 314), fill=(255, 255, 255), outline=(130, 135, 140))
            draw.rectangle((22, 329, 34, 341), fill=(255, 255, 255), outline=(80, 80, 80))
            self.text(im, (40, 328), '我已阅读并同意软件安装许可协议')
            im.paste(self.load('button_normal.bmp'), (390, 356))
            self.text(im, (408, 360), '安装', (128, 128, 128))
        elif page == 1:
            self.text(im, (25, 287), '正在安装Kestrane，请稍候...')
            draw.rectangle((25, 315, 512, 326), outline=(168, 168, 168))
            draw.rectangle((26, 316, 510, 324), fill=(255, 255, 255))
            im.paste(self.load('progress_fill.bmp').crop((0, 0, 45 * 483 // 100, 8)), (27, 317))
        else:
            self.text(im, (25, 277), 'Kestrane安装完成，单击“完成”退出。')
            draw.rectangle((27, 304, 39, 316), fill=(255, 255, 255), outline=(80, 80, 80))
            self.text(im, (44, 303), '立即启动Kestrane')
        im.paste(self.load('button_hover.bmp' if page == 1 else 'button_normal.bmp'), (460, 356))
        self.text(im, (478, 360), '完成' if page == 2 else '取消')
        return keyed(im)

    def dialog(self, kind):
        im = keyed(self.load('message_background.bmp').resize((286, 148), Image.NEAREST))
        self.text(im, (10, 5), '提示', (208, 208, 208))
        im.paste(self.load('message_close_hover.bmp' if kind == 2 else 'message_close_normal.bmp'), (242, 1))
        icon = ('message_notice.bmp', 'message_error.bmp', 'message_question.bmp')[kind]
        im.paste(self.load(icon), (16, 52))
        self.text(im, (60, 62), ('安装程序已经运行！', '数据获取失败，程序安装中断！', '您确定要取消本次安装？')[kind])
        answers = (('是', 175, 'message_button_hover.bmp'), ('否', 228, 'message_button_normal.bmp'))
        for caption, x, face in answers if kind == 2 else (('确定', 228, 'message_button_normal.bmp'),):
            im.paste(self.load(face), (x, 122))
            self.text(im, (x + 24 - 6 * len(caption), 125), caption)
        return im


def keyed(im):
    """Shows the colour key as the desktop colour, as a layered window would."""
    px = im.load()
    for y in range(im.height):
        for x in range(im.width):
            if px[x, y] == KEY:
                px[x, y] = DESKTOP
    return im


def enlarged(im, zoom):
    return im.resize((im.width * zoom, im.height * zoom), Image.NEAREST)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    s = Sheet(argv[1])
    sheet = Image.new('RGB', (1140, 1000), DESKTOP)
    for page, xy in enumerate(((10, 10), (580, 10), (10, 410))):
        sheet.paste(s.wizard(page), xy)
    for kind in range(3):
        sheet.paste(s.dialog(kind), (580, 410 + 160 * kind))
    x = 880
    for name in ('message_notice.bmp', 'message_error.bmp', 'message_question.bmp'):
        sheet.paste(enlarged(s.load(name), 2), (x, 410))
        x += 80
    for i, name in enumerate(('minimise_normal.bmp', 'minimise_hover.bmp', 'close_normal.bmp', 'close_hover.bmp')):
        sheet.paste(enlarged(s.load(name), 3), (880 + i * 66, 490))
    pairs = (('button_normal.bmp', 'button_hover.bmp'), ('message_button_normal.bmp', 'message_button_hover.bmp'),
             ('message_close_normal.bmp', 'message_close_hover.bmp'))
    for row, pair in enumerate(pairs):
        for col, name in enumerate(pair):
            sheet.paste(enlarged(s.load(name), 2), (880 + col * 130, 565 + row * 50))
    icon = Image.open(os.path.join(argv[1], 'setup.ico'))
    x = 880
    for size in (16, 32, 48):
        icon.size = (size, size)
        tile = Image.new('RGBA', (size, size), DESKTOP + (255,))
        tile.alpha_composite(icon.copy().convert('RGBA'))
        sheet.paste(enlarged(tile.convert('RGB'), 2), (x, 730))
        x += size * 2 + 10
    sheet.save(argv[2])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
