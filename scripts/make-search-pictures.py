#!/usr/bin/env python3
"""Draws the vehicle search screen's pictures (SVG) into resources/images/search.

The radar rings, the backgrounds, the title marks, the nothing-found picture,
the signal-strength pictures of the vehicle list and the five lines' side
views that circle the radar. The vehicles are the tutorials' side views
(make-tutorial-media.py), recoloured for the dark ground. Run this only to
change them: the results are committed.
"""
import importlib.util
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
IMAGES = os.path.join(ROOT, "resources", "images", "search")

_spec = importlib.util.spec_from_file_location("tutorial_media", os.path.join(ROOT, "scripts", "make-tutorial-media.py"))
tutorial = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(tutorial)

# The dashboard's ground and accents (style: dashboard ground and accents).
GROUND_TOP = "#0A3750"     # (10, 55, 80)
GROUND_BOTTOM = "#171E25"  # (23, 30, 37)
CYAN = "#01DCF2"           # (1, 220, 242)
TEAL = "#007897"           # brand teal
MUTED = "#587184"          # (88, 113, 132)
LIGHT = "#DCE8EE"
FONT = 'font-family="DejaVu Sans, WenQuanYi Micro Hei"'

LINES = ["Keld", "Uvar", "Bexa", "Tessar", "Pivlo"]


def svg(w, h, body, defs="", aspect=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    a = f' preserveAspectRatio="{aspect}"' if aspect else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}"{a}>\n'
            f"{d}{body}\n</svg>\n")


def write(name, text):
    os.makedirs(IMAGES, exist_ok=True)
    with open(os.path.join(IMAGES, name + ".svg"), "w", encoding="utf-8") as f:
        f.write(text)


# --- backgrounds ------------------------------------------------------------

def background(name, glow_x, glow_y, glow_r, glow_opacity):
    w, h = 375, 667
    defs = (f'<linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{GROUND_TOP}"/><stop offset="1" stop-color="{GROUND_BOTTOM}"/></linearGradient>'
            f'<radialGradient id="l" cx="{glow_x}" cy="{glow_y}" r="{glow_r}" gradientUnits="userSpaceOnUse">'
            f'<stop offset="0" stop-color="{CYAN}" stop-opacity="{glow_opacity}"/>'
            f'<stop offset="1" stop-color="{CYAN}" stop-opacity="0"/></radialGradient>')
    # A few faint stars of the night sky the radar looks into.
    stars = "".join(f'<circle cx="{(i * 97) % w}" cy="{(i * 181) % (h - 160) + 80}" r="{0.6 + (i % 3) * 0.3:.1f}" '
                    f'fill="#FFFFFF" opacity="{0.10 + (i % 4) * 0.05:.2f}"/>' for i in range(1, 28))
    body = f'<rect width="{w}" height="{h}" fill="url(#g)"/><rect width="{w}" height="{h}" fill="url(#l)"/>{stars}'
    write(name, svg(w, h, body, defs, aspect="none"))


# --- radar rings --------------------------------------------------------------

def sweep(cx, cy, r, degrees, colour, opacity):
    """A wedge fading towards its trailing edge, leading edge at 0 degrees."""
    parts = []
    steps = 18
    for i in range(steps):
        a0 = math.radians(-degrees * (i + 1) / steps)
        a1 = math.radians(-degrees * i / steps)
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        o = opacity * (1 - i / steps) ** 1.6
        parts.append(f'<path d="M{cx} {cy} L{x0:.1f} {y0:.1f} A{r} {r} 0 0 1 {x1:.1f} {y1:.1f} Z" fill="{colour}" opacity="{o:.3f}"/>')
    lead = f'<path d="M{cx} {cy} L{cx + r} {cy}" stroke="{colour}" stroke-width="3" stroke-linecap="round" opacity="{min(1, opacity * 2.2):.2f}"/>'
    return "".join(parts) + lead


def ticks(cx, cy, r, count, long_every, colour, opacity):
    out = []
    for i in range(count):
        a = 2 * math.pi * i / count
        l = 16 if i % long_every == 0 else 7
        x0, y0 = cx + (r - l) * math.cos(a), cy + (r - l) * math.sin(a)
        x1, y1 = cx + r * math.cos(a), cy + r * math.sin(a)
        out.append(f'<path d="M{x0:.1f} {y0:.1f} L{x1:.1f} {y1:.1f}"/>')
    return f'<g stroke="{colour}" stroke-width="2" stroke-linecap="round" opacity="{opacity}">{"".join(out)}</g>'


def radar_start():
    """The large ring of the start state, half off the screen's corner, turning slowly."""
    s, c = 650, 325
    rings = "".join(f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{CYAN}" stroke-width="{wdt}" opacity="{o}"/>'
                    for r, wdt, o in [(318, 3, 0.35), (262, 2, 0.18), (200, 2, 0.14), (132, 2, 0.12)])
    body = (sweep(c, c, 316, 70, CYAN, 0.16) + rings + ticks(c, c, 318, 72, 6, CYAN, 0.35)
            + f'<circle cx="{c}" cy="{c}" r="6" fill="{CYAN}" opacity="0.5"/>')
    write("zv_searching2", svg(s, s, body))


def radar_search():
    """The ring that turns while searching, shown at about 200 points: bolder lines."""
    s, c = 650, 325
    defs = (f'<radialGradient id="d" cx="{c}" cy="{c}" r="318" gradientUnits="userSpaceOnUse">'
            f'<stop offset="0" stop-color="{TEAL}" stop-opacity="0.55"/>'
            f'<stop offset="1" stop-color="{GROUND_TOP}" stop-opacity="0.15"/></radialGradient>')
    rings = "".join(f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{CYAN}" stroke-width="{wdt}" opacity="{o}"/>'
                    for r, wdt, o in [(316, 10, 0.9), (236, 6, 0.5), (156, 6, 0.45), (78, 6, 0.4)])
    cross = (f'<path d="M{c - 316} {c} L{c + 316} {c} M{c} {c - 316} L{c} {c + 316}" stroke="{CYAN}" '
             f'stroke-width="4" opacity="0.3"/>')
    blips = "".join(f'<circle cx="{c + r * math.cos(math.radians(a)):.1f}" cy="{c + r * math.sin(math.radians(a)):.1f}" '
                    f'r="{rr}" fill="#FFFFFF" opacity="{o}"/>'
                    for r, a, rr, o in [(200, -20, 14, 0.95), (120, -48, 10, 0.7), (270, -75, 9, 0.45)])
    body = (f'<circle cx="{c}" cy="{c}" r="318" fill="url(#d)"/>' + sweep(c, c, 312, 90, CYAN, 0.5) + rings + cross
            + blips + f'<circle cx="{c}" cy="{c}" r="18" fill="#FFFFFF"/>')
    write("zv_searching", svg(s, s, body, defs))


# --- the nothing-found picture ----------------------------------------------

def nofound():
    s = 120
    d = tutorial.vehicle("Keld", 54, 86, s=0.62)[0]
    body = (f'<circle cx="60" cy="60" r="56" fill="{TEAL}" opacity="0.25"/>'
            f'<circle cx="60" cy="60" r="56" fill="none" stroke="{LIGHT}" stroke-width="2" stroke-dasharray="6 6" opacity="0.7"/>'
            f'<g opacity="0.55">{d}</g>'
            f'<circle cx="80" cy="44" r="17" fill="{GROUND_TOP}" stroke="#FFFFFF" stroke-width="4"/>'
            f'<path d="M92 56 L104 68" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round"/>'
            f'<text x="80" y="51" text-anchor="middle" {FONT} font-size="20" font-weight="bold" fill="#FFFFFF">?</text>')
    write("zv_nofound", svg(s, s, body))


# --- title marks --------------------------------------------------------------

def emblem(cx, cy, r):
    """A wheel with a Z through it."""
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="#FFFFFF" stroke-width="{r * 0.16:.1f}"/>'
            f'<path d="M{cx - r * 0.45:.1f} {cy - r * 0.4:.1f} L{cx + r * 0.45:.1f} {cy - r * 0.4:.1f} '
            f'L{cx - r * 0.45:.1f} {cy + r * 0.4:.1f} L{cx + r * 0.45:.1f} {cy + r * 0.4:.1f}" fill="none" '
            f'stroke="{CYAN}" stroke-width="{r * 0.2:.1f}" stroke-linecap="round" stroke-linejoin="round"/>')


def titles():
    # Chinese title: 0.37 as high as wide, the registered mark drawn beside it.
    # The subtitle is as large as the name, so that shrunk under the bar on a
    # screen of scale 1 it still reads (about 11 pixels).
    w, h = 270, 100
    body = (emblem(36, 50, 30)
            + f'<text x="76" y="44" {FONT} font-size="30" font-weight="bold" letter-spacing="1" fill="#FFFFFF">ZELVANE</text>'
            + f'<text x="77" y="88" {FONT} font-size="34" letter-spacing="6" fill="{CYAN}">智能出行</text>')
    write("zvtitles2", svg(w, h, body))
    write("log-R", svg(20, 20, '<circle cx="10" cy="10" r="8.5" fill="none" stroke="#FFFFFF" stroke-width="1.6"/>'
                       f'<text x="10" y="14" text-anchor="middle" {FONT} font-size="11" font-weight="bold" fill="#FFFFFF">R</text>'))
    # The other languages: the two names stacked under the emblem, 0.7034 as
    # high as wide. The top quarter stays empty: while searching the title
    # sits just under the bar, which covers that much of it.
    w, h = 290, 204
    body = (emblem(145, 84, 26)
            + f'<text x="145" y="150" text-anchor="middle" {FONT} font-size="36" font-weight="bold" letter-spacing="4" fill="#FFFFFF">ZELVANE</text>'
            + f'<path d="M70 164 L220 164" stroke="{CYAN}" stroke-width="2" opacity="0.8"/>'
            + f'<text x="145" y="198" text-anchor="middle" {FONT} font-size="32" letter-spacing="4" fill="{CYAN}">&amp; TAVRIN</text>')
    write("zelvane&tavrin", svg(w, h, body))


# --- signal strength ------------------------------------------------------------

def signals():
    for lit in range(0, 5):
        bars = []
        for i in range(4):
            x = 5 + i * 6
            top = 22 - (i + 1) * 4.5
            on = i < lit
            bars.append(f'<rect x="{x}" y="{top:.1f}" width="4" height="{25 - top:.1f}" rx="1.5" fill="#FFFFFF" '
                        f'opacity="{1 if on else 0.25}"/>')
        write(f"zv_signal_{lit}", svg(30, 30, "".join(bars)))


# --- the lines' side views ------------------------------------------------------

def line_pictures():
    for line in LINES:
        d = tutorial.vehicle(line, 60, 94, s=0.9)[0]
        write(f"zv_radar_{line.lower()}", svg(120, 100, d))


if __name__ == "__main__":
    # The side views in light ink on the dark ground.
    tutorial.INK = LIGHT
    tutorial.TEAL = CYAN
    tutorial.GREY = MUTED
    background("background_guide", 90, 120, 420, 0.22)
    background("background_img", 187, 330, 300, 0.16)
    radar_start()
    radar_search()
    nofound()
    titles()
    signals()
    line_pictures()
