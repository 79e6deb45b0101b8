#!/usr/bin/env python3
"""Draws the points mall's pictures (SVG).

Into resources/images/mall: the points coin, the shop's record icon and
lottery banner, the goods page's backdrop and shade, the question marks, the
level star and badges, the turntable's back and pointer, the address and
record icons, and the result pictures. Into sim/server/fixtures/files: the
stand-in server's goods pictures (small and large) and the turntable's face,
whose slots are the ones docs/server-api.md ("Lottery") lists: slot k is
centred k eighths of a turn clockwise from the top, slot 0 the miss.
Run this only to change them: the results are committed.
"""
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
APP = os.path.join(ROOT, "resources", "images", "mall")
SERVER = os.path.join(ROOT, "sim", "server", "fixtures", "files")

TEAL = "#007897"
ORANGE = "#FF6600"
ORANGE_LIGHT = "#FFB27A"
ORANGE_PALE = "#FFE6D3"
GREEN = "#2BDB2F"
GREY = "#B4B4B4"
PAGE = "#F6F6F6"
WHITE = "#FFFFFF"
DARK = "#0A3750"
FONT = 'font-family="DejaVu Sans, WenQuanYi Micro Hei"'


def svg(w, h, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f"{d}{body}\n</svg>\n")


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".svg"), "w", encoding="utf-8") as f:
        f.write(text)


def line(d, colour=TEAL, width=2):
    return (f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{width}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


# --- the goods: one drawing each on a 100 x 100 grid -------------------------

def gloves():
    return (f'<path d="M30 88V52l-8-14a5 5 0 0 1 8-5l6 9V18a5 5 0 0 1 10 0v20V13a5 5 0 0 1 10 0v25V16a5 5 0 0 1 10 0'
            f'v24V24a5 5 0 0 1 10 0v40c0 14-8 24-20 24z" fill="{TEAL}"/>'
            f'<rect x="30" y="76" width="46" height="12" rx="3" fill="{ORANGE}"/>')


def helmet_light():
    return (f'<path d="M14 64a36 36 0 0 1 72 0z" fill="{TEAL}"/>'
            f'<rect x="10" y="62" width="80" height="8" rx="4" fill="{DARK}"/>'
            f'<rect x="40" y="30" width="20" height="14" rx="4" fill="#FF3B30"/>'
            f'<path d="M36 22l-6-6M50 18V10M64 22l6-6" stroke="#FF3B30" stroke-width="4" stroke-linecap="round"/>')


def phone_holder():
    return (f'<rect x="32" y="12" width="36" height="62" rx="6" fill="{DARK}"/>'
            f'<rect x="36" y="18" width="28" height="48" rx="2" fill="#7FC7D9"/>'
            f'<path d="M26 30v34a6 6 0 0 0 6 6h36a6 6 0 0 0 6-6V30" fill="none" stroke="{TEAL}" stroke-width="5" '
            f'stroke-linecap="round"/>'
            f'<rect x="46" y="70" width="8" height="20" fill="{TEAL}"/><rect x="30" y="86" width="40" height="6" rx="3" '
            f'fill="{TEAL}"/>')


def stickers():
    return (f'<rect x="14" y="24" width="40" height="40" rx="8" fill="{ORANGE}" transform="rotate(-12 34 44)"/>'
            f'<circle cx="62" cy="56" r="22" fill="{TEAL}"/>'
            f'<path d="M62 42l4 9 10 1-7 7 2 10-9-5-9 5 2-10-7-7 10-1z" fill="{WHITE}"/>'
            f'<path d="M30 36l6 12M24 44l14-2" stroke="{WHITE}" stroke-width="4" stroke-linecap="round"/>')


def pump():
    return (f'<rect x="40" y="30" width="20" height="56" rx="4" fill="{TEAL}"/>'
            f'<rect x="30" y="84" width="40" height="8" rx="4" fill="{DARK}"/>'
            f'<path d="M50 30V14M36 14h28" stroke="{DARK}" stroke-width="6" stroke-linecap="round"/>'
            f'<circle cx="50" cy="50" r="9" fill="{WHITE}"/><path d="M50 50l5-5" stroke="{ORANGE}" stroke-width="3" '
            f'stroke-linecap="round"/>'
            f'<path d="M60 70c14 0 20 4 22 14" fill="none" stroke="{DARK}" stroke-width="4" stroke-linecap="round"/>')


def cable_lock():
    return (f'<circle cx="50" cy="44" r="28" fill="none" stroke="{ORANGE}" stroke-width="8"/>'
            f'<rect x="34" y="58" width="32" height="30" rx="6" fill="{TEAL}"/>'
            f'<circle cx="50" cy="70" r="4" fill="{WHITE}"/><rect x="48" y="72" width="4" height="9" fill="{WHITE}"/>')


def rain_cover():
    return (f'<path d="M10 50a40 30 0 0 1 80 0z" fill="{TEAL}"/>'
            f'<path d="M10 50c7-6 13-6 20 0 7-6 13-6 20 0 7-6 13-6 20 0 7-6 13-6 20 0" fill="{TEAL}"/>'
            f'<path d="M50 20v62a8 8 0 0 1-16 0" fill="none" stroke="{DARK}" stroke-width="5" stroke-linecap="round"/>'
            f'<path d="M22 64l-3 8M78 64l-3 8M64 72l-3 8" stroke="#7FC7D9" stroke-width="4" stroke-linecap="round"/>')


def miss():
    return (f'<circle cx="50" cy="50" r="34" fill="{WHITE}" stroke="{TEAL}" stroke-width="5"/>'
            f'<circle cx="38" cy="42" r="5" fill="{TEAL}"/><circle cx="62" cy="42" r="5" fill="{TEAL}"/>'
            f'<path d="M34 60c9 9 23 9 32 0" fill="none" stroke="{TEAL}" stroke-width="5" stroke-linecap="round"/>')


GOODS = {  # file stem: drawing
    "gloves": gloves, "light": helmet_light, "holder": phone_holder, "stickers": stickers,
    "pump": pump, "lock": cable_lock, "cover": rain_cover,
}
# The face's slots, clockwise from the top: the miss, then the goods whose
# pointer_id the stand-in server's lottery gives (fixtures/_seed.json).
SLOTS = [miss, helmet_light, stickers, pump, rain_cover, gloves, phone_holder, cable_lock]


def goods_pictures():
    for stem, draw in GOODS.items():
        small = (f'<circle cx="110" cy="110" r="100" fill="#EEF6F8"/>'
                 f'<g transform="translate(30 30) scale(1.6)">{draw()}</g>')
        write(SERVER, f"goods_{stem}_small", svg(220, 220, small))
        defs = ('<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
                '<stop offset="0" stop-color="#E3F1F5"/><stop offset="1" stop-color="#FFFFFF"/></linearGradient>')
        large = (f'<rect width="1080" height="546" fill="url(#bg)"/><circle cx="540" cy="250" r="200" fill="{WHITE}"/>'
                 f'<g transform="translate(390 100) scale(3)">{draw()}</g>')
        write(SERVER, f"goods_{stem}", svg(1080, 546, large, defs))


def wheel_face():
    size, r = 600, 296
    c = size / 2
    body = [f'<circle cx="{c}" cy="{c}" r="{r}" fill="{ORANGE}"/>']
    for k in range(8):
        # Slot k spans 22.5 degrees either side of k * 45, clockwise from the top.
        a0 = math.radians(k * 45 - 22.5 - 90)
        a1 = math.radians(k * 45 + 22.5 - 90)
        x0, y0 = c + r * math.cos(a0), c + r * math.sin(a0)
        x1, y1 = c + r * math.cos(a1), c + r * math.sin(a1)
        fill = WHITE if k % 2 == 0 else ORANGE_PALE
        body.append(f'<path d="M{c} {c}L{x0:.2f} {y0:.2f}A{r} {r} 0 0 1 {x1:.2f} {y1:.2f}z" fill="{fill}" '
                    f'stroke="{ORANGE_LIGHT}" stroke-width="3"/>')
        body.append(f'<g transform="rotate({k * 45} {c} {c}) translate({c - 45} {c - r * 0.82}) scale(0.9)">'
                    f'{SLOTS[k]()}</g>')
    body.append(f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{ORANGE}" stroke-width="8"/>')
    write(SERVER, "lottery_wheel", svg(size, size, "".join(body)))


# --- the app's pictures ----------------------------------------------------------

def app_pictures():
    star = "M12 5.5l1.9 3.9 4.3.6-3.1 3 .7 4.3-3.8-2-3.8 2 .7-4.3-3.1-3 4.3-.6z"
    write(APP, "points_coin", svg(24, 24, f'<circle cx="12" cy="12" r="11" fill="{ORANGE}"/>'
                                          f'<circle cx="12" cy="12" r="8.5" fill="none" stroke="{ORANGE_LIGHT}" '
                                          f'stroke-width="1.5"/><path d="{star}" fill="{WHITE}"/>'))
    write(APP, "record", svg(30, 30, line("M9 6h12a2 2 0 0 1 2 2v16a2 2 0 0 1-2 2H9a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2z") +
                             line("M12 4h6v4h-6zM11 14h8M11 18h8M11 22h5")))
    write(APP, "question", svg(24, 24, f'<circle cx="12" cy="12" r="9" fill="none" stroke="{WHITE}" stroke-width="2"/>' +
                               line("M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7v.5", WHITE) +
                               f'<circle cx="12" cy="17" r="1.2" fill="{WHITE}"/>'))
    write(APP, "question2", svg(30, 30, f'<circle cx="15" cy="15" r="12" fill="none" stroke="{TEAL}" stroke-width="2"/>' +
                                line("M11.8 11.8a3.2 3.2 0 1 1 4.5 2.9c-.9.4-1.3 1.1-1.3 2.1v.6") +
                                f'<circle cx="15" cy="21.5" r="1.4" fill="{TEAL}"/>'))
    write(APP, "star", svg(30, 30, f'<path d="M15 3l3.6 7.4 8.1 1.2-5.9 5.7 1.4 8.1L15 21.6l-7.2 3.8 1.4-8.1-5.9-5.7 '
                                   f'8.1-1.2z" fill="#F5B400" stroke="{ORANGE}" stroke-width="1.5" '
                                   f'stroke-linejoin="round"/>'))
    badge = ["#B08D57", "#A7A9AC", "#E0B000", "#2BAE66", "#1E90C8", "#007897", "#7B4FC9", "#FF6600"]
    for level, colour in enumerate(badge, start=1):
        write(APP, f"lv{level}", svg(36, 20, f'<rect x="1" y="1" width="34" height="18" rx="9" fill="{colour}"/>'
                                            f'<text x="18" y="14.5" text-anchor="middle" font-size="11" '
                                            f'font-weight="bold" fill="{WHITE}" {FONT}>LV{level}</text>'))
    # The banner: a turning wheel and gifts on the mall's orange.
    defs = ('<linearGradient id="o" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#FF8A3D"/>'
            '<stop offset="1" stop-color="#FF6600"/></linearGradient>')
    spokes = "".join(f'<path d="M360 125L{360 + 90 * math.cos(math.radians(a)):.1f} '
                     f'{125 + 90 * math.sin(math.radians(a)):.1f}" stroke="{ORANGE_LIGHT}" stroke-width="3"/>'
                     for a in range(0, 360, 45))
    confetti = "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="{f}" opacity="0.85"/>' for x, y, r, f in
                       [(40, 40, 6, WHITE), (120, 30, 4, "#FFE066"), (230, 60, 5, WHITE), (470, 40, 6, "#FFE066"),
                        (460, 210, 5, WHITE), (250, 215, 4, "#FFE066"), (30, 200, 5, "#FFE066")])
    banner = (f'<rect width="500" height="250" fill="url(#o)"/>{confetti}'
              f'<circle cx="360" cy="125" r="96" fill="{WHITE}"/><circle cx="360" cy="125" r="90" fill="{ORANGE_PALE}"/>'
              f'{spokes}<circle cx="360" cy="125" r="22" fill="{TEAL}"/><path d="M360 20l12 26h-24z" fill="{TEAL}"/>'
              f'<rect x="80" y="110" width="110" height="80" rx="6" fill="{TEAL}"/>'
              f'<rect x="72" y="92" width="126" height="26" rx="5" fill="#0A8FB0"/>'
              f'<rect x="128" y="92" width="14" height="98" fill="#FFE066"/>'
              f'<path d="M135 92c-20-30-45-20-30 0M135 92c20-30 45-20 30 0" fill="none" stroke="#FFE066" '
              f'stroke-width="6" stroke-linecap="round"/>')
    write(APP, "shop_enter_banner", svg(500, 250, banner, defs))
    defs = ('<linearGradient id="m" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#E3F1F5"/>'
            '<stop offset="1" stop-color="#F6F6F6"/></linearGradient>')
    write(APP, "zv_medal_bg", svg(540, 273, f'<rect width="540" height="273" fill="url(#m)"/>'
                                           f'<circle cx="270" cy="126" r="70" fill="{WHITE}"/>'
                                           f'<path d="M245 120l25-14 25 14v26l-25 14-25-14z" fill="none" stroke="#B8D8E2" '
                                           f'stroke-width="4" stroke-linejoin="round"/>', defs))
    defs = ('<linearGradient id="s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#000" stop-opacity="0"/>'
            '<stop offset="1" stop-color="#000" stop-opacity="0.45"/></linearGradient>')
    write(APP, "goods_background", svg(540, 115, '<rect width="540" height="115" fill="url(#s)"/>', defs))
    write(APP, "goods_placeholder", svg(110, 110, f'<rect width="110" height="110" rx="8" fill="{PAGE}"/>'
                                                 f'<path d="M35 48l20-11 20 11v24l-20 11-20-11z" fill="none" '
                                                 f'stroke="#C8D6DB" stroke-width="3" stroke-linejoin="round"/>'
                                                 f'<path d="M35 48l20 11 20-11M55 59v24" fill="none" stroke="#C8D6DB" '
                                                 f'stroke-width="3" stroke-linejoin="round"/>'))
    # The turntable's back: an orange ring of lamps on a stand.
    lamps = "".join(f'<circle cx="{200 + 186 * math.cos(math.radians(a)):.1f}" cy="{200 + 186 * math.sin(math.radians(a)):.1f}" '
                    f'r="6" fill="{"#FFF6B0" if (a // 20) % 2 == 0 else WHITE}"/>' for a in range(0, 360, 20))
    back = (f'<path d="M150 380h100l30 66H120z" fill="{DARK}"/><rect x="110" y="436" width="180" height="12" rx="6" '
            f'fill="{DARK}"/><circle cx="200" cy="200" r="198" fill="{ORANGE}"/>'
            f'<circle cx="200" cy="200" r="172" fill="#E05500"/>{lamps}')
    write(APP, "turntable_back", svg(400, 448, back))
    pointer = (f'<path d="M50 4L68 44H32z" fill="{TEAL}"/><circle cx="50" cy="80" r="46" fill="{WHITE}"/>'
               f'<circle cx="50" cy="80" r="40" fill="{TEAL}"/>')
    write(APP, "turntable_pointer", svg(100, 130, pointer))
    write(APP, "address_pin", svg(22, 22, line("M11 20s-6-5.6-6-10a6 6 0 0 1 12 0c0 4.4-6 10-6 10z") +
                                  f'<circle cx="11" cy="10" r="2.2" fill="none" stroke="{TEAL}" stroke-width="2"/>'))
    write(APP, "address_edit", svg(24, 24, line("M5 19l1-4 9.5-9.5a2.1 2.1 0 0 1 3 3L9 18z") + line("M14 7l3 3M5 19h14")))
    write(APP, "arrow_right", svg(20, 20, line("M8 5l5 5-5 5", GREY)))
    write(APP, "arrow_down", svg(18, 18, line("M5 7l4 4 4-4", GREY)))
    write(APP, "arrow_up", svg(18, 18, line("M5 11l4-4 4 4", GREY)))
    write(APP, "address_default_on", svg(20, 20, f'<circle cx="10" cy="10" r="9" fill="{ORANGE}"/>' +
                                         line("M6 10.2l2.6 2.6L14 7.4", WHITE)))
    write(APP, "address_default_off", svg(20, 20, f'<circle cx="10" cy="10" r="8.5" fill="none" stroke="{GREY}" '
                                          f'stroke-width="1.5"/>'))
    write(APP, "address_add", svg(30, 30, f'<circle cx="15" cy="15" r="12" fill="none" stroke="{TEAL}" stroke-width="2"/>' +
                                  line("M15 10v10M10 15h10")))
    write(APP, "exchange_success", svg(56, 56, f'<circle cx="28" cy="28" r="27" fill="{GREEN}"/>' +
                                       line("M16 29l8 8 16-17", WHITE, 4)))
    write(APP, "lottery_miss", svg(130, 130, f'<circle cx="65" cy="65" r="62" fill="{PAGE}"/>'
                                            f'<g transform="translate(15 15)">{miss()}</g>'))


if __name__ == "__main__":
    app_pictures()
    goods_pictures()
    wheel_face()
