"""The one palette of setup's windows: calm blues, light surfaces, dark grey text areas."""
from raster import mix

# Wizard window
NAVY_EDGE = (24, 50, 86)
TITLE_TOP = (118, 174, 228)
TITLE_BOTTOM = (84, 146, 210)
TITLE_HIGHLIGHT = (166, 206, 242)
TITLE_SHADOW = (58, 114, 178)
BODY_TOP = (212, 231, 248)
BODY_BOTTOM = (234, 243, 251)
PANEL = (247, 250, 253)
PANEL_LINE = (212, 226, 238)
BUTTON_BAND_LINE = (192, 216, 229)
BUTTON_BAND_TOP = (230, 244, 249)
BUTTON_BAND_BOTTOM = (212, 235, 243)
STEP_RIBBON = (84, 146, 209)
ACCENT = (46, 112, 190)
ACCENT_DARK = (34, 86, 156)
GLYPH = (255, 255, 255)
RULE_GREY = (204, 212, 221)
PROGRESS_START = (40, 122, 214)
PROGRESS_END = (50, 178, 112)
FACE_TOP = (251, 253, 254)
FACE_BOTTOM = (220, 233, 238)
FACE_BORDER = (126, 156, 172)
LAVENDER_TOP = (249, 247, 255)
LAVENDER_BOTTOM = (222, 217, 246)
LAVENDER_BORDER = (128, 118, 200)

# Message dialog
DLG_BAND = (58, 63, 70)
DLG_BORDER = (112, 120, 130)
DLG_ACCENT = (59, 125, 216)
DLG_BODY = (255, 255, 255)
DLG_FOOTER = (237, 240, 244)
DLG_FOOTER_LINE = (214, 219, 226)
DLG_CLOSE_HOT_LEFT = (160, 34, 44)
DLG_CLOSE_HOT_RIGHT = (40, 84, 156)
DLG_FACE_TOP = (252, 253, 254)
DLG_FACE_BOTTOM = (231, 235, 240)
DLG_FACE_BORDER = (150, 164, 182)
DLG_HOT_TOP = (244, 249, 255)
DLG_HOT_BOTTOM = (218, 233, 250)
DLG_HOT_BORDER = (52, 120, 210)
WARN_TOP = (255, 216, 72)
WARN_BOTTOM = (244, 178, 22)
WARN_EDGE = (196, 140, 0)
WARN_MARK = (48, 44, 36)
ERROR_TOP = (250, 142, 62)
ERROR_BOTTOM = (224, 92, 24)
ERROR_EDGE = (186, 72, 14)
QUESTION_TOP = (92, 160, 234)
QUESTION_BOTTOM = (38, 106, 196)
QUESTION_EDGE = (28, 86, 168)


def vertical(top, bottom, y0, y1):
    """A colour function that runs from top at row y0 to bottom at row y1 - 1."""
    span = max(1, y1 - 1 - y0)
    return lambda x, y: mix(top, bottom, min(1.0, max(0.0, (y - y0) / span)))


def horizontal(left, right, x0, x1):
    span = max(1, x1 - 1 - x0)
    return lambda x, y: mix(left, right, min(1.0, max(0.0, (x - x0) / span)))


def title_band(y):
    """Colour of wizard row y inside the title band (rows 1 to 34)."""
    if y <= 1:
        return TITLE_HIGHLIGHT
    return mix(TITLE_TOP, TITLE_BOTTOM, (y - 2) / 32.0)


def button_band(y):
    """Colour of wizard row y inside the button band (rows 350 to 383)."""
    return mix(BUTTON_BAND_TOP, BUTTON_BAND_BOTTOM, min(1.0, max(0.0, (y - 350) / 33.0)))
