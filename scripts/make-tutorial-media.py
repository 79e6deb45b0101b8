#!/usr/bin/env python3
"""Draws the tutorials' pictures (SVG) and step clips (MP4) into resources/.

The clips are rendered from SVG frames by ffmpeg (librsvg in, libx264 out);
run this only to change them: the results are committed.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
IMAGES = os.path.join(ROOT, "resources", "images", "tutorials")
VIDEOS = os.path.join(ROOT, "resources", "videos")

TEAL = "#007897"
PROGRESS = "#007799"
INK = "#2B3440"
GREY = "#8D9193"
LIGHT = "#E9E9E9"
PAGE = "#F6F6F6"
GREEN = "#3EC234"
ORANGE = "#FA5000"
SKIN = "#F2C7A5"
FONT = 'font-family="DejaVu Sans, WenQuanYi Micro Hei"'


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f"{body}\n</svg>\n")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def rider(x, y, s=1.0, lean=0.0, arm=0.0, step=0.0):
    """A flat rider standing with the feet at (x, y); lean tilts the body (radians)."""
    hip = (x + math.sin(lean) * 34 * s, y - 34 * s)
    neck = (hip[0] + math.sin(lean) * 30 * s, hip[1] - 30 * s)
    head = (neck[0] + math.sin(lean) * 8 * s, neck[1] - 12 * s)
    hand = (neck[0] + (14 + arm) * s, neck[1] + 20 * s)
    foot2 = (x - 6 * s - step * 18 * s, y - abs(step) * 8 * s)
    return (f'<g stroke="{INK}" stroke-width="{5 * s:.1f}" stroke-linecap="round" stroke-linejoin="round" fill="none">'
            f'<path d="M{x + 6 * s:.1f} {y:.1f} L{hip[0]:.1f} {hip[1]:.1f} L{foot2[0]:.1f} {foot2[1]:.1f}"/>'
            f'<path d="M{hip[0]:.1f} {hip[1]:.1f} L{neck[0]:.1f} {neck[1]:.1f}" stroke="{TEAL}" stroke-width="{9 * s:.1f}"/>'
            f'<path d="M{neck[0]:.1f} {neck[1] + 4 * s:.1f} L{hand[0]:.1f} {hand[1]:.1f}"/></g>'
            f'<circle cx="{head[0]:.1f}" cy="{head[1]:.1f}" r="{8 * s:.1f}" fill="{SKIN}"/>')


def wheel(x, y, r, turn=0.0):
    spoke = f'<path d="M{x - r * 0.6 * math.cos(turn):.1f} {y - r * 0.6 * math.sin(turn):.1f} L{x + r * 0.6 * math.cos(turn):.1f} {y + r * 0.6 * math.sin(turn):.1f}" stroke="#FFFFFF" stroke-width="2" stroke-linecap="round"/>'
    return f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r}" fill="{INK}"/><circle cx="{x:.1f}" cy="{y:.1f}" r="{r * 0.45:.1f}" fill="{GREY}"/>{spoke}'


def vehicle(line, x, ground, s=1.0, turn=0.0, tilt=0.0):
    """A side view that tells the lines apart; returns (drawing, deck height)."""
    if line == "Tessar":  # handle column and platform
        top = ground - 52 * s
        hx = x + 4 * s + math.sin(tilt) * 40 * s
        d = (wheel(x, ground - 14 * s, 14 * s, turn) +
             f'<rect x="{x - 22 * s:.1f}" y="{ground - 30 * s:.1f}" width="{44 * s:.1f}" height="{8 * s:.1f}" rx="{4 * s:.1f}" fill="{TEAL}"/>'
             f'<path d="M{x + 4 * s:.1f} {ground - 28 * s:.1f} L{hx:.1f} {top - 36 * s:.1f}" stroke="{INK}" stroke-width="{5 * s:.1f}" stroke-linecap="round"/>'
             f'<path d="M{hx - 10 * s:.1f} {top - 36 * s:.1f} L{hx + 10 * s:.1f} {top - 36 * s:.1f}" stroke="{INK}" stroke-width="{6 * s:.1f}" stroke-linecap="round"/>')
        return d, 30 * s
    if line == "Bexa":  # a wide deck between two wheels
        return (wheel(x - 26 * s, ground - 16 * s, 16 * s, turn) + wheel(x + 26 * s, ground - 16 * s, 16 * s, turn) +
                f'<rect x="{x - 40 * s:.1f}" y="{ground - 26 * s:.1f}" width="{80 * s:.1f}" height="{10 * s:.1f}" rx="{5 * s:.1f}" fill="{TEAL}"/>'), 26 * s
    if line == "Keld":  # a scooter
        return (wheel(x - 34 * s, ground - 10 * s, 10 * s, turn) + wheel(x + 34 * s, ground - 10 * s, 10 * s, turn) +
                f'<rect x="{x - 38 * s:.1f}" y="{ground - 18 * s:.1f}" width="{66 * s:.1f}" height="{7 * s:.1f}" rx="3" fill="{TEAL}"/>'
                f'<path d="M{x + 28 * s:.1f} {ground - 14 * s:.1f} L{x + 34 * s:.1f} {ground - 96 * s:.1f} M{x + 24 * s:.1f} {ground - 96 * s:.1f} L{x + 44 * s:.1f} {ground - 96 * s:.1f}" stroke="{INK}" stroke-width="{5 * s:.1f}" stroke-linecap="round"/>'), 18 * s
    if line == "Uvar":  # a one-wheeler
        return (wheel(x, ground - 22 * s, 22 * s, turn) +
                f'<path d="M{x - 20 * s:.1f} {ground - 20 * s:.1f} L{x + 20 * s:.1f} {ground - 20 * s:.1f}" stroke="{TEAL}" stroke-width="{8 * s:.1f}" stroke-linecap="round"/>'), 20 * s
    # Pivlo: a board on four small wheels
    return (wheel(x - 32 * s, ground - 7 * s, 7 * s, turn) + wheel(x + 32 * s, ground - 7 * s, 7 * s, turn) +
            f'<path d="M{x - 48 * s:.1f} {ground - 20 * s:.1f} Q{x:.1f} {ground - 14 * s:.1f} {x + 48 * s:.1f} {ground - 20 * s:.1f}" stroke="{TEAL}" stroke-width="{7 * s:.1f}" stroke-linecap="round" fill="none"/>'), 18 * s


def ground_line(w, y, shift=0.0):
    dashes = "".join(f'<path d="M{(i * 40 - shift) % (w + 40) - 20:.1f} {y + 8} l18 0" stroke="{LIGHT}" stroke-width="3" stroke-linecap="round"/>'
                     for i in range(int(w / 40) + 2))
    return f'<path d="M0 {y} L{w} {y}" stroke="#C9CED3" stroke-width="2"/>' + dashes


# --- Beginner tutorial (Bexa) ---------------------------------------------

def newhand_pictures():
    w = h = 200
    g = 168
    base = f'<circle cx="100" cy="100" r="96" fill="{PAGE}"/>' + f'<path d="M20 {g} L180 {g}" stroke="#C9CED3" stroke-width="2"/>'
    d, deck = vehicle("Bexa", 100, g)
    pics = {
        "stand_on": base + d + rider(96, g - deck, lean=0.0) + f'<path d="M150 70 l0 -20 M142 58 l8 -8 l8 8" stroke="{GREEN}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" fill="none"/>',
        "balance": base + d + rider(100, g - deck) + f'<path d="M40 92 Q100 60 160 92" stroke="{GREEN}" stroke-width="4" stroke-linecap="round" fill="none"/><circle cx="100" cy="70" r="5" fill="{GREEN}"/>',
        "ride": base + vehicle("Bexa", 90, g, turn=0.6)[0] + rider(86, g - deck, lean=0.18) + f'<path d="M140 120 l30 0 M160 110 l10 10 l-10 10" stroke="{GREEN}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" fill="none"/>',
        "step_off": base + vehicle("Bexa", 120, g)[0] + rider(62, g, step=0.0) + f'<path d="M100 80 l-26 0 M84 70 l-10 10 l10 10" stroke="{ORANGE}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" fill="none"/>',
        "done": f'<circle cx="100" cy="100" r="96" fill="{PAGE}"/>' + f'<circle cx="100" cy="92" r="46" fill="{GREEN}"/><path d="M78 92 l16 16 l30 -32" stroke="#FFFFFF" stroke-width="9" stroke-linecap="round" stroke-linejoin="round" fill="none"/>',
    }
    for name, body in pics.items():
        write(os.path.join(IMAGES, f"newhand_{name}.svg"), svg(w, h, body))
    foot = lambda colour: svg(28, 28, f'<path d="M14 4 C20 4 22 10 21 16 C20 22 18 25 14 25 C10 25 8 22 7 16 C6 10 8 4 14 4 Z" fill="{colour}"/>')
    write(os.path.join(IMAGES, "newhand_foot_on.svg"), foot(GREEN))
    write(os.path.join(IMAGES, "newhand_foot_off.svg"), foot("#C9CED3"))
    d, deck = vehicle("Bexa", 48, 64, s=0.55)
    write(os.path.join(IMAGES, "newhand_getoff.svg"), svg(72, 72, d + rider(16, 64, s=0.55) + f'<path d="M40 14 l-16 0 M30 8 l-6 6 l6 6" stroke="{ORANGE}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round" fill="none"/>'))
    write(os.path.join(IMAGES, "newhand_tip_slow.svg"), svg(56, 56,
        f'<circle cx="28" cy="28" r="26" fill="{PAGE}"/><path d="M12 36 A17 17 0 0 1 44 36" stroke="{TEAL}" stroke-width="4" stroke-linecap="round" fill="none"/>'
        f'<path d="M28 36 L18 26" stroke="{GREEN}" stroke-width="4" stroke-linecap="round"/><circle cx="28" cy="36" r="3" fill="{INK}"/>'))
    write(os.path.join(IMAGES, "newhand_tip_helmet.svg"), svg(56, 56,
        f'<circle cx="28" cy="28" r="26" fill="{PAGE}"/><path d="M12 34 A16 16 0 0 1 44 34 Z" fill="{TEAL}"/>'
        f'<path d="M10 36 L46 36" stroke="{INK}" stroke-width="4" stroke-linecap="round"/><path d="M24 20 A9 9 0 0 1 34 18" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" fill="none"/>'))


# --- Tessar clips, posters and the last step's pictures --------------------

CW, CH = 320, 180
CGROUND = 150


def clip_frame(step, t):
    """Frame of step clip `step` (1-4) at t in 0..1."""
    body = f'<rect width="{CW}" height="{CH}" fill="#FFFFFF"/>'
    if step == 1:  # getting on: walk up, step on
        x = 160
        body += ground_line(CW, CGROUND)
        d, deck = vehicle("Tessar", x, CGROUND)
        if t < 0.5:
            rx = 60 + (x - 14 - 60) * (t / 0.5)
            body += d + rider(rx, CGROUND, step=math.sin(t * 30) * 0.6)
        else:
            lift = min(1.0, (t - 0.5) / 0.3)
            body += d + rider(x - 4, CGROUND - deck * lift, arm=4)
    elif step == 2:  # riding forward
        shift = t * 240
        x = 120 + 40 * t
        body += ground_line(CW, CGROUND, shift)
        d, deck = vehicle("Tessar", x, CGROUND, turn=t * 18, tilt=0.12)
        body += d + rider(x - 4, CGROUND - deck, lean=0.12, arm=6)
        body += f'<path d="M{x + 70:.1f} 70 l26 0 M{x + 86:.1f} 60 l10 10 l-10 10" stroke="{GREEN}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" fill="none"/>'
    elif step == 3:  # turning: seen from above, a curve drawn as it rides
        a = -math.pi / 2 + t * math.pi
        cx, cy, r = 160, 100, 56
        px, py = cx + r * math.cos(a), cy + r * math.sin(a)
        sweep = f'M{cx:.1f} {cy - r:.1f} A{r} {r} 0 0 1 {px:.1f} {py:.1f}' if t > 0.01 else ""
        body += f'<circle cx="{cx}" cy="{cy}" r="{r}" stroke="{LIGHT}" stroke-width="10" fill="none"/>'
        if sweep:
            body += f'<path d="{sweep}" stroke="{PROGRESS}" stroke-width="10" stroke-linecap="round" fill="none"/>'
        ang = math.degrees(a) + 90
        body += (f'<g transform="translate({px:.1f} {py:.1f}) rotate({ang:.1f})">'
                 f'<rect x="-9" y="-16" width="18" height="32" rx="6" fill="{INK}"/><path d="M-14 -10 L14 -10" stroke="{TEAL}" stroke-width="5" stroke-linecap="round"/>'
                 f'<circle cx="0" cy="2" r="7" fill="{SKIN}"/></g>')
    else:  # slowing down and stepping off backwards
        x = 150 + 40 * min(1.0, t / 0.4) - 20 * min(1.0, t / 0.4) ** 2
        body += ground_line(CW, CGROUND, 80 * min(t, 0.4))
        d, deck = vehicle("Tessar", x, CGROUND)
        if t < 0.55:
            body += d + rider(x - 4, CGROUND - deck)
        else:
            back = min(1.0, (t - 0.55) / 0.3)
            body += d + rider(x - 4 - 44 * back, CGROUND - deck * (1 - back), step=-0.5 if back < 1 else 0)
    return svg(CW, CH, body)


def tessar_media(make_clips):
    for step in range(1, 5):
        write(os.path.join(IMAGES, f"tessar_step_{step}_poster.svg"), clip_frame(step, 0.0 if step != 3 else 0.5))
    pics = {
        1: lambda: ground_line(CW, CGROUND) + vehicle("Tessar", 160, CGROUND)[0] + rider(156, CGROUND - 30, lean=0.05),
        2: lambda: ground_line(CW, CGROUND) + vehicle("Tessar", 160, CGROUND, tilt=0.15)[0] + rider(156, CGROUND - 30, lean=0.15, arm=6)
           + f'<path d="M230 80 l26 0 M246 70 l10 10 l-10 10" stroke="{GREEN}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" fill="none"/>',
        3: lambda: ground_line(CW, CGROUND) + vehicle("Tessar", 160, CGROUND, tilt=-0.12)[0] + rider(156, CGROUND - 30, lean=-0.1)
           + f'<path d="M96 80 l-26 0 M80 70 l-10 10 l10 10" stroke="{ORANGE}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" fill="none"/>',
    }
    for n, body in pics.items():
        write(os.path.join(IMAGES, f"tessar_last_{n}.svg"), svg(CW, CH, f'<rect width="{CW}" height="{CH}" fill="#FFFFFF"/>' + body()))
    write(os.path.join(IMAGES, "tessar_replay.svg"), svg(56, 56,
        '<circle cx="28" cy="28" r="26" fill="#000000" fill-opacity="0.45"/>'
        '<path d="M22 17 L40 28 L22 39 Z" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="2" stroke-linejoin="round"/>'))
    if not make_clips:
        return
    os.makedirs(VIDEOS, exist_ok=True)
    for step in range(1, 5):
        with tempfile.TemporaryDirectory() as tmp:
            frames = 32
            for i in range(frames):
                write(os.path.join(tmp, f"f{i:03d}.svg"), clip_frame(step, i / (frames - 1)))
            out = os.path.join(VIDEOS, f"tessar_step_{step}.mp4")
            subprocess.run(["ffmpeg", "-y", "-loglevel", "error", "-framerate", "8", "-i", os.path.join(tmp, "f%03d.svg"),
                            "-c:v", "libx264", "-preset", "veryslow", "-crf", "30", "-pix_fmt", "yuv420p",
                            "-movflags", "+faststart", out], check=True)


# --- Riding instructions ---------------------------------------------------

CAPTIONS = {
    "en": ["Check the tyres and the battery", "Step on from behind", "Lean to move, lean back to slow", "Stop, then step off backwards"],
    "zh": ["检查轮胎和电量", "从后方站上车", "前倾前进，后仰减速", "先停稳，再向后下车"],
}


def instruction(line, n, lang):
    w, h = 300, 360
    g = 250
    body = f'<rect width="{w}" height="{h}" rx="12" fill="#FFFFFF"/><circle cx="150" cy="170" r="120" fill="{PAGE}"/>'
    body += f'<path d="M30 {g} L270 {g}" stroke="#C9CED3" stroke-width="2"/>'
    d, deck = vehicle(line, 150, g, s=1.3)
    if n == 1:
        body += d + f'<circle cx="220" cy="110" r="22" fill="none" stroke="{GREEN}" stroke-width="4"/><path d="M210 110 l7 7 l14 -14" stroke="{GREEN}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" fill="none"/>'
    elif n == 2:
        body += d + rider(112, g, s=1.3, step=0.4)
    elif n == 3:
        body += d + rider(146, g - deck, s=1.3, lean=0.18) + f'<path d="M220 120 l32 0 M242 110 l10 10 l-10 10" stroke="{GREEN}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" fill="none"/>'
    else:
        body += vehicle(line, 180, g, s=1.3)[0] + rider(96, g, s=1.3) + f'<path d="M130 120 l-32 0 M108 110 l-10 10 l10 10" stroke="{ORANGE}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" fill="none"/>'
    body += f'<circle cx="36" cy="36" r="16" fill="{TEAL}"/><text x="36" y="42" text-anchor="middle" {FONT} font-size="17" font-weight="bold" fill="#FFFFFF">{n}</text>'
    body += f'<text x="150" y="{g + 62}" text-anchor="middle" {FONT} font-size="19" fill="{INK}">{CAPTIONS[lang][n - 1]}</text>'
    body += f'<text x="264" y="42" text-anchor="end" {FONT} font-size="14" fill="{GREY}">{line}</text>'
    return svg(w, h, body)


def instructions():
    for line in ["Keld", "Uvar", "Bexa", "Tessar", "Pivlo"]:
        for n in range(1, 5):
            write(os.path.join(IMAGES, f"{line}_instruction_{n}.svg"), instruction(line, n, "en"))
            write(os.path.join(IMAGES, f"{line}_instruction_{n}_zh.svg"), instruction(line, n, "zh"))


if __name__ == "__main__":
    newhand_pictures()
    tessar_media(make_clips="--no-clips" not in sys.argv and shutil.which("ffmpeg") is not None)
    instructions()
