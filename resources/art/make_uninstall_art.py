#!/usr/bin/python3
"""Draws every bitmap, the cursor and the icons of the uninstaller's windows into one
folder, and writes uninstall_art.rc there: one resource line per item, #included by the
uninstaller's script. The pieces are setup's, so both programs look like one product;
only the step ribbon is cut to the uninstaller's two steps.

usage: make_uninstall_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.dont_write_bytecode = True   # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_art      # noqa: E402
import make_setup_art  # noqa: E402
import palette         # noqa: E402
import resource_ids    # noqa: E402
import wizard_art      # noqa: E402
from raster import round_rect, mix  # noqa: E402

# The ribbon of setup's three steps ends here; the uninstaller's two end at RIBBON_END.
SETUP_RIBBON = (12, 42, 170, 79)
RIBBON_END = 112


def background():
    """166: setup's window with a step ribbon for "卸载" and "完成" only."""
    c = wizard_art.background()
    x0, y0, x1, y1 = SETUP_RIBBON
    body = palette.vertical(palette.BODY_TOP, palette.BODY_BOTTOM, 36, 240)
    c.fill(x0, y0, x1, y1, body)
    for y in range(y0, y1):
        for x in range(x0, x1):
            if x % 20 == 0 or (y - 36) % 20 == 0:
                c.dot(x, y, palette.ACCENT, 0.07 * min(1.0, x / 400.0))
    c.paint(round_rect(13, 44, RIBBON_END + 1, 78, 7), (30, 70, 120), 0.12)
    ribbon = round_rect(12, 42, RIBBON_END, 76, 7)
    c.paint(ribbon, palette.STEP_RIBBON)
    c.paint(ribbon.band(1.0), mix(palette.STEP_RIBBON, palette.ACCENT_DARK, 0.5))
    c.fill(19, 43, RIBBON_END - 7, 44, mix(palette.STEP_RIBBON, (255, 255, 255), 0.22))
    return c


UNINSTALL_IDS = os.path.join(resource_ids.ROOT, 'resources', 'uninstall', 'uninstall_ids.h')
SKIN_IDS = os.path.join(resource_ids.ROOT, 'resources', 'common', 'skin_ids.h')

# id name (uninstall_ids.h, skin_ids.h), file, bits per pixel, drawing
BITMAPS = [
    ('IDB_UNINSTALL_BACKGROUND', 'background.bmp', 24, background),
    ('IDB_UNINSTALL_DIVIDER', 'divider.bmp', 24, wizard_art.separator),
    ('IDB_UNINSTALL_MIN', 'minimise_normal.bmp', 24, wizard_art.minimise_normal),
    ('IDB_UNINSTALL_MIN_HOVER', 'minimise_hover.bmp', 24, wizard_art.minimise_hover),
    ('IDB_UNINSTALL_CLOSE', 'close_normal.bmp', 24, wizard_art.close_normal),
    ('IDB_UNINSTALL_CLOSE_HOVER', 'close_hover.bmp', 24, wizard_art.close_hover),
    ('IDB_UNINSTALL_BUTTON', 'button_normal.bmp', 24, wizard_art.button_normal),
    ('IDB_UNINSTALL_BUTTON_HOVER', 'button_hover.bmp', 24, wizard_art.button_hover),
    ('IDB_UNINSTALL_STEP_UNDERLINE', 'step_underline.bmp', 24, wizard_art.step_underline),
    ('IDB_UNINSTALL_STATUS_RULE', 'status_rule.bmp', 24, wizard_art.heading_rule),
    ('IDB_UNINSTALL_PROGRESS', 'progress_fill.bmp', 24, wizard_art.progress_fill),
    ('IDB_UNINSTALL_MSG_BACKGROUND', 'message_background.bmp', 24, dialog_art.background),
    ('IDB_UNINSTALL_MSG_CLOSE', 'message_close_normal.bmp', 24, dialog_art.close_normal),
    ('IDB_UNINSTALL_MSG_CLOSE_HOVER', 'message_close_hover.bmp', 24, dialog_art.close_hover),
    ('IDB_UNINSTALL_MSG_BUTTON', 'message_button_normal.bmp', 24, dialog_art.answer_normal),
    ('IDB_UNINSTALL_MSG_BUTTON_HOVER', 'message_button_hover.bmp', 24, dialog_art.answer_hover),
    ('IDB_UNINSTALL_MSG_ICON_NOTICE', 'message_notice.bmp', 24, dialog_art.icon_notice),
    ('IDB_UNINSTALL_MSG_ICON_ERROR', 'message_error.bmp', 24, dialog_art.icon_error),
    ('IDB_UNINSTALL_MSG_ICON_QUESTION', 'message_question.bmp', 24, dialog_art.icon_question),
]
CURSOR = ('IDC_HAND_POINTER', 'hand.cur')
ICONS = [('IDI_UNINSTALL_FILE', 'uninstall.ico'), ('IDI_UNINSTALL_WINDOW', 'window.ico')]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    ids = resource_ids.read(UNINSTALL_IDS)
    ids.update(resource_ids.read(SKIN_IDS))
    make_setup_art.write_art(os.path.abspath(argv[1]), ids, BITMAPS, CURSOR, ICONS,
                             'uninstall_art.rc', "artwork of the uninstaller's windows.")
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
