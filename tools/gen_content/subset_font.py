#!/usr/bin/python3
"""Makes smilesans_mini.ttf, the small TrueType font of the demonstration's two large area-0 labels.

It cuts the proportional face of WenQuanYi Micro Hei (Debian package fonts-wqy-microhei, TrueType
outlines in a collection) down to the characters those labels and their neighbours need: printable
ASCII (space, digits, Latin letters, punctuation), the em dash, and the Chinese characters of the
demonstration's name. Hinting, kerning and the licence and copyright records of the name table are
kept; the head table's time stamps are left as the source has them, so the output depends only on the
source file and this script.

Needs Debian's /usr/bin/python3 with python3-fonttools; nothing at build or test time runs it.

    /usr/bin/python3 tools/gen_content/subset_font.py [OUTPUT.ttf]

The default output is assets/Orvanta-samples/content/smilesans_mini.ttf. Record a change of the source
(package version, face) in FONT-SOURCE.md beside the font.
"""

import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

SOURCE_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SOURCE_FACE = 0  # "WenQuanYi Micro Hei"; face 1 is the monospaced "Micro Hei Mono"

PRINTABLE_ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
EM_DASH = "\u2014"
CHINESE = "可编辑光照系统" "器"
CHARACTERS = PRINTABLE_ASCII + EM_DASH + CHINESE

REPO = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_OUTPUT = REPO / "assets" / "Orvanta-samples" / "content" / "smilesans_mini.ttf"


def main(argv):
    output = pathlib.Path(argv[1]) if len(argv) > 1 else DEFAULT_OUTPUT

    font = TTFont(SOURCE_FILE, fontNumber=SOURCE_FACE, recalcTimestamp=False)
    if font.sfntVersion != "\x00\x01\x00\x00" or "glyf" not in font:
        sys.exit(f"{SOURCE_FILE} face {SOURCE_FACE} has no TrueType outlines")
    cmap = font.getBestCmap()
    missing = [c for c in CHARACTERS if ord(c) not in cmap]
    if missing:
        sys.exit(f"{SOURCE_FILE} face {SOURCE_FACE} lacks {''.join(missing)!r}")

    options = subset.Options()
    options.name_IDs = ["*"]        # keep copyright (0), licence (13, 14) and every other record
    options.name_languages = ["*"]  # including the Chinese names
    options.name_legacy = True
    options.notdef_outline = True
    options.recalc_timestamp = False
    options.layout_features = ["*"]

    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in CHARACTERS])
    subsetter.subset(font)

    output.parent.mkdir(parents=True, exist_ok=True)
    font.save(str(output))
    print(f"{output}: {len(font.getGlyphOrder())} glyphs for {len(CHARACTERS)} characters")


if __name__ == "__main__":
    main(sys.argv)
