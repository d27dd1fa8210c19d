#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/Audio/*.wav and writes their clip assets.

Standard library only; 22050 Hz, mono, 16-bit. Every sound is made from sine partials, band-limited
square and triangle voices (odd harmonics below the Nyquist limit, so nothing aliases) and a seeded
noise source, each shaped by its own envelope. The output is the same on every run.

    python3 tools/make_audio.py            # writes under the repository's assets/
    python3 tools/make_audio.py --out DIR  # writes under DIR instead (DIR/Audio, DIR/Resources/Audio)
"""

import argparse
import json
import math
import os
import struct
import wave

RATE = 22050
PEAK = 0.85  # every sound is normalised to this, leaving headroom for overlapping one-shots

# The menu tune: 140 beats a minute makes a beat exactly 9450 samples, 8 bars of 4/4 about 13.7 s.
BPM = 140
BARS = 8
BEAT = RATE * 60 // BPM


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


class Noise:
    """A 32-bit xorshift generator: white noise that is the same on every machine and Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def envelope(i, length, attack, release):
    """Linear attack, then full level, then a linear release to silence at the end (in samples)."""
    if i < attack:
        return i / attack
    if i > length - release:
        return max(0.0, (length - i) / release)
    return 1.0


def band_limited(kind, hz):
    """(harmonic, amplitude) pairs of a square or triangle wave below the Nyquist limit."""
    partials = []
    n = 1
    while n * hz < RATE * 0.45:
        if kind == "square":
            partials.append((n, 1.0 / n))
        else:
            partials.append((n, (1.0 if (n // 2) % 2 == 0 else -1.0) / (n * n)))
        n += 2
    return partials


def normalise(samples, peak=PEAK):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def fade_tail(samples, seconds=0.008):
    """Ends a one-shot at silence, so its last sample does not click."""
    n = min(len(samples), int(RATE * seconds))
    for i in range(n):
        samples[len(samples) - n + i] *= 1.0 - (i + 1) / n
    return samples


def coin():
    """A bright 'ding': a fundamental and a bell-like upper partial that dies away sooner. Short, as
    a burst of landing coins plays it several times a second."""
    length = int(RATE * 0.22)
    base = midi_hz(88)  # E6
    out = []
    for i in range(length):
        t = i / RATE
        attack = min(1.0, i / (RATE * 0.003))
        low = math.sin(2 * math.pi * base * t) * math.exp(-t * 14.0)
        high = 0.45 * math.sin(2 * math.pi * base * 2.5 * t) * math.exp(-t * 30.0)
        out.append(attack * (low + high))
    return fade_tail(normalise(out, 0.6))


def key():
    """A short mechanical click: a burst of noise over a fast-decaying 2.2 kHz tick."""
    length = int(RATE * 0.05)
    noise = Noise(0x4B6579)
    out = []
    smoothed = 0.0
    for i in range(length):
        t = i / RATE
        # A one-pole low-pass takes the hiss off the noise.
        smoothed += 0.45 * (noise.next() - smoothed)
        body = math.sin(2 * math.pi * 2200 * t) * math.exp(-t * 160.0)
        out.append((0.6 * smoothed * math.exp(-t * 110.0) + body) * min(1.0, i / 20.0))
    return fade_tail(normalise(out, 0.7))


def button():
    """A soft pop: a sine sweeping down from 620 Hz to 280 Hz under a rounded envelope."""
    length = int(RATE * 0.09)
    out = []
    phase = 0.0
    for i in range(length):
        x = i / length
        hz = 280 + 340 * (1.0 - x) ** 2
        phase += 2 * math.pi * hz / RATE
        out.append(math.sin(phase) * math.sin(math.pi * x) ** 1.5)
    return normalise(out, 0.7)


def gate():
    """Driving through a gate: a quick upward sweep that lands on a soft two-partial chime."""
    length = int(RATE * 0.3)
    out = []
    phase = 0.0
    for i in range(length):
        t = i / RATE
        x = i / length
        hz = 520 + 520 * min(1.0, x / 0.35)  # up an octave in the first third
        phase += 2 * math.pi * hz / RATE
        sweep = math.sin(phase) + 0.25 * math.sin(2 * phase)
        out.append(sweep * min(1.0, i / 60.0) * math.exp(-t * 9.0))
    return fade_tail(normalise(out, 0.55))


def trap():
    """Losing passengers to a trap: a dull falling 'bonk' with a puff of filtered noise."""
    length = int(RATE * 0.28)
    noise = Noise(0x54726170)
    out = []
    phase = 0.0
    smoothed = 0.0
    for i in range(length):
        t = i / RATE
        hz = 110 + 150 * math.exp(-t * 18.0)
        phase += 2 * math.pi * hz / RATE
        body = sum(a * math.sin(n * phase) for n, a in band_limited("triangle", hz)) * math.exp(-t * 11.0)
        smoothed += 0.2 * (noise.next() - smoothed)
        puff = 0.8 * smoothed * math.exp(-t * 30.0)
        out.append((body + puff) * min(1.0, i / 40.0))
    return fade_tail(normalise(out, 0.6))


def win():
    """The level-complete jingle: a rising C major arpeggio on a bell voice, the last note held."""
    notes = [(0.0, 72), (0.09, 76), (0.18, 79), (0.27, 84)]
    length = int(RATE * 1.0)
    out = [0.0] * length
    for start, note in notes:
        hz = midi_hz(note)
        held = note == notes[-1][1]
        decay = 3.0 if held else 9.0
        for i in range(int(RATE * start), length):
            t = (i - RATE * start) / RATE
            amp = min(1.0, t / 0.004) * math.exp(-t * decay)
            tone = sum(a * math.sin(2 * math.pi * n * hz * t) for n, a in band_limited("triangle", hz))
            out[i] += amp * (tone + 0.3 * math.sin(2 * math.pi * 2 * hz * t))
    return fade_tail(normalise(out, 0.7), 0.05)


# (start beat, length in beats, MIDI note) over the chords C, Am, F, G, C, Am, F, G.
MELODY = [
    (0, 1, 76), (1, 1, 79), (2, 0.5, 81), (2.5, 0.5, 79), (3, 1, 76),
    (4, 1.5, 72), (5.5, 0.5, 74), (6, 1, 76), (7, 1, 72),
    (8, 1, 69), (9, 1, 72), (10, 0.5, 77), (10.5, 0.5, 76), (11, 1, 74),
    (12, 1.5, 74), (13.5, 0.5, 76), (14, 2, 79),
    (16, 0.5, 84), (16.5, 0.5, 81), (17, 1, 79), (18, 0.5, 76), (18.5, 0.5, 79), (19, 1, 81),
    (20, 1, 81), (21, 0.5, 79), (21.5, 0.5, 76), (22, 2, 72),
    (24, 1, 77), (25, 1, 76), (26, 1, 74), (27, 1, 72),
    (28, 1, 74), (29, 1, 71), (30, 2, 67),
]
CHORD_ROOTS = [48, 45, 41, 43, 48, 45, 41, 43]  # C3, A2, F2, G2
CHORD_THIRDS = [4, 3, 4, 4, 4, 3, 4, 4]  # major, minor, major, major...


def add_tone(mix, start, length, hz, kind, level, attack, release, decay=0.0):
    """Mixes one note into the loop; a tail running past the end wraps round to the start."""
    partials = band_limited(kind, hz)
    total = len(mix)
    step = 2 * math.pi * hz / RATE
    for i in range(length):
        amp = level * envelope(i, length, attack, release)
        if decay:
            amp *= math.exp(-decay * i / RATE)
        if amp == 0.0:
            continue
        value = sum(a * math.sin(n * step * i) for n, a in partials)
        mix[(start + i) % total] += amp * value


def add_drum(mix, start, length, make):
    total = len(mix)
    for i in range(length):
        mix[(start + i) % total] += make(i)


def menu_music():
    """A cheerful loop: a square-wave lead, a bouncing triangle bass, a soft arpeggio and a light beat."""
    total = BARS * 4 * BEAT
    mix = [0.0] * total
    for beat, beats, note in MELODY:
        length = int(beats * BEAT)
        add_tone(mix, int(beat * BEAT), length - BEAT // 16, midi_hz(note), "square", 0.22,
                 attack=60, release=BEAT // 4, decay=1.2)
    for bar, root in enumerate(CHORD_ROOTS):
        third = CHORD_THIRDS[bar]
        for q, interval in enumerate((0, 12, 7, 12)):
            add_tone(mix, (bar * 4 + q) * BEAT, BEAT - BEAT // 8, midi_hz(root + interval), "triangle", 0.5,
                     attack=80, release=BEAT // 3)
        arpeggio = (12, 12 + third, 19, 24, 19, 12 + third, 12, 19)
        for e, interval in enumerate(arpeggio):
            add_tone(mix, bar * 4 * BEAT + e * BEAT // 2, BEAT // 2, midi_hz(root + 12 + interval), "triangle",
                     0.09, attack=40, release=BEAT // 3, decay=6.0)
    noise = Noise(0x4D656E75)
    for beat in range(BARS * 4):
        if beat % 2 == 0:
            kick_length = BEAT // 3

            def kick(i, n=kick_length):
                t = i / RATE
                return 0.45 * math.sin(2 * math.pi * (55 + 90 * math.exp(-t * 40)) * t) * math.exp(-t * 18) * (
                    1.0 - i / n)

            add_drum(mix, beat * BEAT, kick_length, kick)
        hat_length = BEAT // 8

        def hat(i, n=hat_length):
            return 0.06 * noise.next() * (1.0 - i / n) ** 2

        add_drum(mix, beat * BEAT + BEAT // 2, hat_length, hat)
    return normalise(mix, 0.8)


SOUNDS = [
    # (clip asset under Resources/Audio, wav file under the assets, maker)
    ("Coin", "Audio/coin.wav", coin),
    ("Key", "Audio/key.wav", key),
    ("Button", "Audio/button.wav", button),
    ("Gate", "Audio/gate.wav", gate),
    ("Trap", "Audio/trap.wav", trap),
    ("Win", "Audio/win.wav", win),
    ("MenuMusic", "Audio/menu_music.wav", menu_music),
]


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def write_clip_asset(path, wav_file, samples):
    asset = {"asset": "engine::AudioClip", "file": wav_file, "length": round(len(samples) / RATE, 4)}
    with open(path, "w", encoding="utf-8") as out:
        out.write(json.dumps(asset) + "\n")


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(repo, "assets"), help="the assets directory to write under")
    args = parser.parse_args()
    os.makedirs(os.path.join(args.out, "Audio"), exist_ok=True)
    os.makedirs(os.path.join(args.out, "Resources", "Audio"), exist_ok=True)
    total = 0
    for name, wav_file, make in SOUNDS:
        samples = make()
        wav_path = os.path.join(args.out, wav_file)
        write_wav(wav_path, samples)
        write_clip_asset(os.path.join(args.out, "Resources", "Audio", name + ".json"), wav_file, samples)
        size = os.path.getsize(wav_path)
        total += size
        print(f"{wav_file}: {len(samples) / RATE:.3f} s, {size} bytes")
    print(f"total {total} bytes")


if __name__ == "__main__":
    main()
