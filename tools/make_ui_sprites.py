#!/usr/bin/env python3
"""Draws the interface's flat icons into assets/Sprites/*.png and writes their sprite assets.

Standard library only. Every shape is a signed distance field in pixels, so edges are
anti-aliased by coverage without supersampling; shapes are composited back to front.

    python3 tools/make_ui_sprites.py            # writes under the repository's assets/
    python3 tools/make_ui_sprites.py --out DIR  # writes under DIR instead (DIR/Sprites, DIR/Resources)
"""

import argparse
import json
import math
import os
import struct
import zlib

# The palette: warm coins, teal controls, navy ink for contrast, a friendly red for "off".
COIN = (255, 201, 60)
COIN_RIM = (232, 147, 12)
COIN_GROOVE = (240, 168, 30)
COIN_LIGHT = (255, 241, 184)
TEAL = (31, 181, 168)
TEAL_DARK = (19, 138, 128)
WHITE = (255, 255, 255)
NAVY = (30, 42, 56)
RED = (255, 90, 95)
RED_DARK = (200, 55, 62)
BUS = (255, 210, 60)
BUS_DARK = (242, 165, 22)
GLASS = (143, 219, 255)
TYRE = (46, 52, 64)
HUB = (200, 206, 214)
GREEN = (91, 212, 107)
GREEN_DARK = (52, 160, 72)
CLOUD = (176, 190, 206)
CLOUD_DARK = (140, 156, 176)
RAIN = (90, 170, 255)


# ---- signed distances (pixels; negative inside) ----

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rbox(cx, cy, hw, hh, r=0.0, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)

    def d(x, y):
        px, py = x - cx, y - cy
        px, py = c * px + s * py, -s * px + c * py
        qx, qy = abs(px) - hw + r, abs(py) - hh + r
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r

    return d


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        pax, pay = x - ax, y - ay
        bax, bay = bx - ax, by - ay
        h = max(0.0, min(1.0, (pax * bax + pay * bay) / (bax * bax + bay * bay)))
        return math.hypot(pax - bax * h, pay - bay * h) - r

    return d


def polygon(points):
    n = len(points)

    def d(x, y):
        best = (x - points[0][0]) ** 2 + (y - points[0][1]) ** 2
        sign = 1.0
        j = n - 1
        for i in range(n):
            vix, viy = points[i]
            vjx, vjy = points[j]
            ex, ey = vjx - vix, vjy - viy
            wx, wy = x - vix, y - viy
            h = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            bx, by = wx - ex * h, wy - ey * h
            best = min(best, bx * bx + by * by)
            c1 = y >= viy
            c2 = y < vjy
            c3 = ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                sign = -sign
            j = i
        return sign * math.sqrt(best)

    return d


def ring(cx, cy, r, half_width):
    inner = circle(cx, cy, r)
    return lambda x, y: abs(inner(x, y)) - half_width


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def half_plane(nx, ny, offset):
    """Inside where nx*x + ny*y < offset."""
    length = math.hypot(nx, ny)
    return lambda x, y: (nx * x + ny * y - offset) / length


def star(cx, cy, outer, inner, points=5, rotation=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        radius = outer if i % 2 == 0 else inner
        a = rotation + i * math.pi / points
        pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return polygon(pts)


def arrow(ax, ay, bx, by, shaft, head_len, head_half):
    """A single-headed arrow from a to b, the head at b."""
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    nx, ny = -uy, ux
    hx, hy = bx - ux * head_len, by - uy * head_len
    head = polygon([(bx, by), (hx + nx * head_half, hy + ny * head_half), (hx - nx * head_half, hy - ny * head_half)])
    return union(capsule(ax, ay, hx, hy, shaft), head)


def double_arrow(ax, ay, bx, by, shaft, head_len, head_half):
    mx, my = (ax + bx) / 2, (ay + by) / 2
    return union(arrow(mx, my, bx, by, shaft, head_len, head_half), arrow(mx, my, ax, ay, shaft, head_len, head_half))


def grow(f, amount):
    return lambda x, y: f(x, y) - amount


# ---- raster ----

class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.px = [0.0] * (width * height * 4)  # premultiplied RGBA, 0..1

    def fill(self, shape, color, alpha=1.0, bounds=None):
        """Composites `shape` in `color` over what is there. `color` may be a function of (x, y)."""
        x0, y0, x1, y1 = bounds if bounds else (0, 0, self.width, self.height)
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                fx, fy = x + 0.5, y + 0.5
                coverage = 0.5 - shape(fx, fy)
                if coverage <= 0.0:
                    continue
                a = min(coverage, 1.0) * alpha
                rgb = color(fx, fy) if callable(color) else color
                if len(rgb) == 4:
                    a *= rgb[3] / 255.0
                i = (y * self.width + x) * 4
                keep = 1.0 - a
                self.px[i] = rgb[0] / 255.0 * a + self.px[i] * keep
                self.px[i + 1] = rgb[1] / 255.0 * a + self.px[i + 1] * keep
                self.px[i + 2] = rgb[2] / 255.0 * a + self.px[i + 2] * keep
                self.px[i + 3] = a + self.px[i + 3] * keep

    def field(self, alpha_of, color):
        """Composites a soft shape given as an alpha function (0..1) of (x, y)."""
        for y in range(self.height):
            for x in range(self.width):
                a = alpha_of(x + 0.5, y + 0.5)
                if a <= 0.0:
                    continue
                a = min(a, 1.0)
                i = (y * self.width + x) * 4
                keep = 1.0 - a
                for k in range(3):
                    self.px[i + k] = color[k] / 255.0 * a + self.px[i + k] * keep
                self.px[i + 3] = a + self.px[i + 3] * keep

    def png(self):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for x in range(self.width):
                i = (y * self.width + x) * 4
                a = self.px[i + 3]
                if a <= 0.0:
                    rows.extend((0, 0, 0, 0))
                    continue
                # Straight alpha on disk, as image files keep it.
                rows.extend(min(255, round(self.px[i + k] / a * 255)) for k in range(3))
                rows.append(min(255, round(a * 255)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
                chunk(b"IEND", b""))


def shade(top, bottom, y0, y1):
    """A vertical gradient between two colours."""
    def color(_x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(round(top[k] + (bottom[k] - top[k]) * t) for k in range(3))

    return color


# ---- the icons ----

def round_button_base(c, size):
    """A teal disc with a darker lip below, the look of every round button."""
    h = size / 2
    c.fill(circle(h, h + size * 0.03, h - size * 0.03), TEAL_DARK)
    c.fill(circle(h, h - size * 0.01, h - size * 0.05), shade((52, 205, 190), TEAL, 0, size))


def draw_coin(c):
    s = c.width
    h = s / 2
    c.fill(circle(h, h + 3, h - 4), COIN_RIM)
    c.fill(circle(h, h, h - 6), COIN)
    c.fill(ring(h, h, h * 0.68, 2.5), COIN_GROOVE)
    crescent = subtract(circle(h, h, h - 12), circle(h + 8, h + 8, h - 12))
    c.fill(crescent, COIN_LIGHT, 0.7)
    c.fill(star(h, h + 2, h * 0.42, h * 0.19), COIN_RIM)
    c.fill(star(h, h, h * 0.42, h * 0.19), COIN_LIGHT)


def gear(cx, cy, body, teeth, tooth_half_w, tooth_len, hole):
    parts = [circle(cx, cy, body)]
    for i in range(teeth):
        a = i * 2 * math.pi / teeth
        r = body + tooth_len * 0.45
        parts.append(rbox(cx + r * math.cos(a), cy + r * math.sin(a), tooth_len * 0.7, tooth_half_w, 3, a))
    return subtract(union(*parts), circle(cx, cy, hole))


def draw_gear_button(c):
    s = c.width
    round_button_base(c, s)
    h = s / 2
    c.fill(gear(h, h + 2, s * 0.22, 8, s * 0.065, s * 0.14, s * 0.09), TEAL_DARK)
    c.fill(gear(h, h - 1, s * 0.22, 8, s * 0.065, s * 0.14, s * 0.09), WHITE)


def draw_haptics(c):
    s = c.width
    round_button_base(c, s)
    h = s / 2
    phone = subtract(rbox(h, h, s * 0.13, s * 0.22, s * 0.05), rbox(h, h - s * 0.015, s * 0.085, s * 0.15, s * 0.02))
    c.fill(phone, WHITE)
    c.fill(circle(h, h + s * 0.175, s * 0.022), WHITE)
    for side in (-1, 1):
        c.fill(capsule(h + side * s * 0.23, h - s * 0.11, h + side * s * 0.23, h + s * 0.11, s * 0.025), WHITE)
        c.fill(capsule(h + side * s * 0.32, h - s * 0.06, h + side * s * 0.32, h + s * 0.06, s * 0.025), WHITE)


def draw_music(c):
    s = c.width
    round_button_base(c, s)
    u = s / 128
    heads = [(46 * u, 86 * u), (84 * u, 78 * u)]
    shapes = []
    for hx, hy in heads:
        shapes.append(rbox(hx, hy, 13 * u, 10 * u, 9.5 * u, -0.35))
        shapes.append(capsule(hx + 10 * u, hy - 2 * u, hx + 10 * u, hy - 46 * u, 3.5 * u))
    shapes.append(polygon([(56.5 * u, 36 * u), (94.5 * u, 26 * u), (94.5 * u, 38 * u), (56.5 * u, 48 * u)]))
    c.fill(union(*shapes), WHITE)


def draw_cross_out(c):
    s = c.width
    h = s / 2
    slash = capsule(s * 0.22, s * 0.22, s * 0.78, s * 0.78, s * 0.05)
    mark = union(ring(h, h, h - s * 0.1, s * 0.05), slash)
    c.fill(grow(mark, s * 0.03), WHITE)
    c.fill(mark, RED)


def draw_close(c):
    s = c.width
    h = s / 2
    c.fill(circle(h, h + s * 0.03, h - s * 0.03), RED_DARK)
    c.fill(circle(h, h - s * 0.01, h - s * 0.05), RED)
    k = s * 0.19
    cross = union(capsule(h - k, h - k, h + k, h + k, s * 0.055), capsule(h - k, h + k, h + k, h - k, s * 0.055))
    c.fill(cross, WHITE)


def draw_levels_button(c):
    """Three numbered rows, the look of the level list it opens."""
    s = c.width
    round_button_base(c, s)
    h = s / 2
    for row in (-1, 0, 1):
        y = h + row * s * 0.15
        c.fill(circle(h - s * 0.15, y + 2, s * 0.045), TEAL_DARK)
        c.fill(circle(h - s * 0.15, y, s * 0.045), WHITE)
        c.fill(capsule(h - s * 0.04, y + 2, h + s * 0.2, y + 2, s * 0.035), TEAL_DARK)
        c.fill(capsule(h - s * 0.04, y, h + s * 0.2, y, s * 0.035), WHITE)


def draw_lock(c):
    """A padlock in navy ink, drawn over a locked level."""
    s = c.width
    h = s / 2
    shackle = intersect(ring(h, s * 0.4, s * 0.2, s * 0.055), half_plane(0, 1, s * 0.5))
    legs = union(rbox(h - s * 0.2, s * 0.47, s * 0.055, s * 0.08), rbox(h + s * 0.2, s * 0.47, s * 0.055, s * 0.08))
    body = rbox(h, s * 0.66, s * 0.3, s * 0.22, s * 0.07)
    lock = union(shackle, legs, body)
    c.fill(grow(lock, s * 0.035), WHITE)
    c.fill(lock, NAVY)
    keyhole = union(circle(h, s * 0.62, s * 0.06), rbox(h, s * 0.7, s * 0.025, s * 0.07))
    c.fill(keyhole, WHITE)


def draw_round_rect(c):
    """White, so images tint it; the lower lip is a shade darker to read as a raised key."""
    w, hgt = c.width, c.height
    r = 32
    c.fill(rbox(w / 2, hgt / 2, w / 2, hgt / 2, r), (214, 218, 222))
    c.fill(rbox(w / 2, hgt / 2 - 4, w / 2, hgt / 2 - 4, r - 2), WHITE)


def draw_pill(c):
    w, hgt = c.width, c.height
    c.fill(rbox(w / 2, hgt / 2, w / 2, hgt / 2, hgt / 2), WHITE)


def draw_shine(c):
    s = c.width
    h = s / 2
    rays = 12

    def alpha(x, y):
        dx, dy = x - h, y - h
        r = math.hypot(dx, dy) / h
        if r >= 1.0:
            return 0.0
        beam = 0.5 + 0.5 * math.cos(rays * math.atan2(dy, dx))
        beam = max(0.0, (beam - 0.35) / 0.65) ** 1.5
        falloff = (1.0 - r) ** 1.3
        glow = max(0.0, 1.0 - r * 2.2) ** 2
        return min(1.0, beam * falloff * 0.9 + glow * 0.8)

    c.field(alpha, WHITE)


def draw_tap_ring(c):
    s = c.width
    h = s / 2
    c.fill(ring(h, h, s * 0.39, s * 0.022), WHITE, 0.4)
    c.fill(ring(h, h, s * 0.27, s * 0.03), WHITE, 0.7)
    c.fill(circle(h, h, s * 0.14), WHITE)


def bus_side(u, ox, oy):
    """The side of a bus, u pixels per unit, origin at its top-left; 100 x 52 units."""
    body = rbox(ox + 50 * u, oy + 22 * u, 50 * u, 22 * u, 9 * u)
    skirt = intersect(body, half_plane(0, -1, -(oy + 34 * u)))
    windows = [rbox(ox + (14 + 19 * i) * u, oy + 15 * u, 7 * u, 7 * u, 2.5 * u) for i in range(4)]
    windshield = rbox(ox + 91 * u, oy + 16 * u, 5 * u, 8 * u, 2.5 * u)
    wheels = [(ox + 22 * u, oy + 44 * u), (ox + 78 * u, oy + 44 * u)]
    return body, skirt, union(*windows, windshield), wheels


def draw_bus(c, u, ox, oy):
    body, skirt, glass, wheels = bus_side(u, ox, oy)
    c.fill(grow(body, 3 * u), NAVY)
    c.fill(body, BUS)
    c.fill(skirt, BUS_DARK)
    c.fill(glass, GLASS)
    for wx, wy in wheels:
        c.fill(circle(wx, wy, 9 * u), TYRE)
        c.fill(circle(wx, wy, 4 * u), HUB)


def draw_bus_icon(c):
    u = c.width / 108
    draw_bus(c, u, 4 * u, (c.height - 56 * u) / 2)


def outlined(c, shape, color, width):
    c.fill(grow(shape, width), NAVY)
    c.fill(shape, color)


def draw_length(c):
    w, hgt = c.width, c.height
    u = w / 130
    draw_bus(c, u, 15 * u, 16 * u)
    outlined(c, double_arrow(12 * u, hgt - 24 * u, w - 12 * u, hgt - 24 * u, 4 * u, 14 * u, 11 * u), WHITE, 3 * u)


def draw_width(c):
    w, hgt = c.width, c.height
    u = w / 130
    cx = w / 2
    body = rbox(cx, 50 * u, 30 * u, 38 * u, 9 * u)
    c.fill(grow(body, 3 * u), NAVY)
    c.fill(body, BUS)
    c.fill(intersect(body, half_plane(0, -1, -66 * u)), BUS_DARK)
    c.fill(rbox(cx, 36 * u, 23 * u, 15 * u, 4 * u), GLASS)
    for side in (-1, 1):
        c.fill(circle(cx + side * 18 * u, 72 * u, 5 * u), WHITE)
        c.fill(rbox(cx + side * 20 * u, 90 * u, 6 * u, 6 * u, 2 * u), TYRE)
    for side in (-1, 1):
        start = cx + side * 38 * u
        end = cx + side * 62 * u
        outlined(c, arrow(start, 52 * u, end, 52 * u, 4 * u, 12 * u, 10 * u), WHITE, 3 * u)


def draw_income(c):
    u = c.width / 130
    for i in range(4):
        y = 86 * u - i * 11 * u
        coin = rbox(44 * u, y, 30 * u, 8 * u, 8 * u)
        c.fill(grow(coin, 2.5 * u), NAVY)
        c.fill(coin, COIN_RIM)
        c.fill(rbox(44 * u, y - 2 * u, 28 * u, 5.5 * u, 5.5 * u), COIN)
    big = circle(88 * u, 60 * u, 26 * u)
    c.fill(grow(big, 2.5 * u), NAVY)
    c.fill(big, COIN_RIM)
    c.fill(circle(88 * u, 58 * u, 23 * u), COIN)
    c.fill(star(88 * u, 58 * u, 12 * u, 5.5 * u), COIN_LIGHT)
    up = arrow(113 * u, 88 * u, 113 * u, 8 * u, 5 * u, 16 * u, 13 * u)
    c.fill(grow(up, 3 * u), NAVY)
    c.fill(up, GREEN)


def draw_cloud(c):
    s = c.width
    u = s / 128
    cloud = union(circle(46 * u, 52 * u, 20 * u), circle(70 * u, 42 * u, 25 * u), circle(92 * u, 56 * u, 17 * u),
                  rbox(66 * u, 64 * u, 36 * u, 11 * u, 10 * u))
    c.fill(grow(cloud, 3 * u), CLOUD_DARK)
    c.fill(cloud, CLOUD)
    for x, y in ((44, 92), (64, 100), (84, 92)):
        drop = union(circle(x * u, y * u, 6 * u), polygon([(x * u, (y - 15) * u), ((x - 5.8) * u, (y - 1.5) * u),
                                                           ((x + 5.8) * u, (y - 1.5) * u)]))
        c.fill(drop, RAIN)


def draw_sad_face(c):
    s = c.width
    u = s / 128
    face = circle(64 * u, 64 * u, 54 * u)
    c.fill(grow(face, 3 * u), NAVY)
    c.fill(face, shade((255, 224, 110), BUS, 10 * u, 118 * u))
    for x in (46, 82):
        c.fill(rbox(x * u, 54 * u, 6 * u, 9 * u, 6 * u), NAVY)
    frown = intersect(ring(64 * u, 104 * u, 24 * u, 4 * u), half_plane(0, 1, 96 * u))
    c.fill(frown, NAVY)
    c.fill(rbox(92 * u, 72 * u, 5 * u, 8 * u, 5 * u), (110, 190, 255))


def hand_shape(u, pressed):
    """A pointing hand, fingertip at the top-left; pressed, the finger bends and the palm drops."""
    drop = 8 * u if pressed else 0
    finger = capsule(40 * u, 22 * u + drop * 0.6, 40 * u, 70 * u, 11 * u)
    palm = rbox(62 * u, 90 * u, 30 * u, 26 * u, 14 * u)
    knuckles = union(capsule(60 * u, 66 * u, 60 * u, 78 * u, 9 * u), capsule(78 * u, 70 * u, 78 * u, 80 * u, 9 * u),
                     capsule(94 * u, 76 * u, 94 * u, 86 * u, 8 * u))
    thumb = capsule(34 * u, 84 * u, 22 * u, 70 * u, 9 * u)
    return union(finger, palm, knuckles, thumb)


def draw_hand(c, pressed):
    u = c.width / 128
    shape = hand_shape(u, pressed)
    c.fill(grow(shape, 4 * u), NAVY)
    c.fill(shape, shade((255, 236, 214), (246, 204, 170), 10 * u, 118 * u))
    if pressed:
        c.fill(ring(40 * u, 22 * u, 18 * u, 3 * u), WHITE)


def draw_hand_up(c):
    draw_hand(c, False)


def draw_hand_down(c):
    draw_hand(c, True)


# name -> (drawer, width, height, nine-slice border [left, bottom, right, top])
ICONS = {
    "Coin": (draw_coin, 128, 128, None),
    "GearButton": (draw_gear_button, 128, 128, None),
    "Haptics": (draw_haptics, 128, 128, None),
    "Music": (draw_music, 128, 128, None),
    "CrossOut": (draw_cross_out, 128, 128, None),
    "Close": (draw_close, 96, 96, None),
    "RoundRect": (draw_round_rect, 96, 96, [36, 40, 36, 36]),
    "LevelsButton": (draw_levels_button, 128, 128, None),
    "Lock": (draw_lock, 96, 96, None),
    "Bar": (draw_pill, 704, 40, [20, 20, 20, 20]),
    "Shine": (draw_shine, 256, 256, None),
    "TapRing": (draw_tap_ring, 128, 128, None),
    "BusIcon": (draw_bus_icon, 448, 280, None),
    "Cloud": (draw_cloud, 256, 256, None),
    "SadFace": (draw_sad_face, 256, 256, None),
    "UpgradeLength": (draw_length, 260, 200, None),
    "UpgradeWidth": (draw_width, 260, 200, None),
    "UpgradeIncome": (draw_income, 260, 200, None),
    "HandUp": (draw_hand_up, 128, 128, None),
    "HandDown": (draw_hand_down, 128, 128, None),
}

# Upgrade pictures are found by the upgrade's id under this resource folder.
UPGRADE_PICTURES = {"Length": "UpgradeLength", "Width": "UpgradeWidth", "Income": "UpgradeIncome"}


def write(path, data, mode="wb"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode) as f:
        f.write(data)


def sprite_asset(name, width, height, border):
    asset = {"asset": "engine::ui::Sprite", "texture": "Sprites/" + name + ".png", "rect": [0, 0, width, height]}
    if border:
        asset["border"] = border
    return json.dumps(asset) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "assets"), help="the assets folder to write into")
    args = parser.parse_args()
    out = os.path.normpath(args.out)

    for name, (draw, width, height, border) in ICONS.items():
        canvas = Canvas(width, height)
        draw(canvas)
        write(os.path.join(out, "Sprites", name + ".png"), canvas.png())
        if name not in UPGRADE_PICTURES.values():
            write(os.path.join(out, "Resources", "Sprites", name + ".json"), sprite_asset(name, width, height, border),
                  "w")
        print("Sprites/" + name + ".png", width, "x", height)

    for upgrade, name in UPGRADE_PICTURES.items():
        _, width, height, border = ICONS[name]
        write(os.path.join(out, "Resources", "UI", "Upgrade", upgrade + ".json"),
              sprite_asset(name, width, height, border), "w")

    # Labels show the coin inline as "<sprite=0>".
    _, width, height, _ = ICONS["Coin"]
    sheet = {"asset": "engine::ui::SpriteSheet", "texture": "Sprites/Coin.png",
             "sprites": [{"name": "coin", "rect": [0, 0, width, height]}], "scale": 1.0}
    write(os.path.join(out, "Resources", "Sprites", "InlineIcons.json"), json.dumps(sheet) + "\n", "w")


if __name__ == "__main__":
    main()
