// The page's frame rate in the system's headless Chromium (SwiftShader's WebGL 2): the autoplay
// demo's first level, from its first frame until it ends, in a phone-shaped view. The game draws
// one frame per animation frame, so the browser's animation frames are the game's frames.
// A benchmark to read, not a test: it prints the frame rate and frame-time percentiles.
//
//   node tests/web/fps_bench.mjs --site build/web/site [--size 180x320] [--levels 1] [--runs 1] [--json FILE]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launchBrowser, startServer } from "./harness.mjs";

const argv = process.argv.slice(2);
function option(name, fallback) {
  const i = argv.indexOf(name);
  return i >= 0 && i + 1 < argv.length ? argv[i + 1] : fallback;
}
const site = path.resolve(option("--site", "build/web/site"));
const [width, height] = option("--size", "180x320").split("x").map(Number);
const levels = Number(option("--levels", "1"));
const runs = Number(option("--runs", "1"));
const query = option("--query", "");
const json = option("--json", "");

// Installed before the page's scripts: every animation frame's time once the game has drawn.
function recordFrames() {
  const times = [];
  window.crowdbusFrameTimes = times;
  const tick = (t) => {
    const game = window.crowdbus;
    if (game && game.firstFrameMs >= 0 && game.exitCode === null) times.push(t);
    if (!game || game.exitCode === null) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

function percentile(sorted, p) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] : NaN;
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "crowdbus-fps-"));
const { server, url } = await startServer(site);
const browser = await launchBrowser(profile);
const results = [];
try {
  for (let run = 0; run < runs; run++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await page.evaluateOnNewDocument(recordFrames);
    await page.goto(`${url}?autoplay=${levels}&seed=1${query}`, { waitUntil: "load" });
    await page.waitForFunction(() => window.crowdbus && window.crowdbus.exitCode !== null,
      { timeout: 15 * 60000, polling: 500 });
    const times = await page.evaluate(() => window.crowdbusFrameTimes);
    // The main thread's time in each of the last frames: the game's code and GL calls, the rest of
    // a frame being the browser's compositing and rasterising (SwiftShader here).
    const work = (await page.evaluate(() => {
      const c = window.crowdbus;
      const n = Math.min(c.workCount, c.workMs.length);
      return Array.from(c.workMs.slice(0, n));
    })).sort((a, b) => a - b);
    const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
    const seconds = (times[times.length - 1] - times[0]) / 1000;
    const result = { width, height, frames: gaps.length, seconds, fps: gaps.length / seconds,
      medianMs: percentile(gaps, 0.5), p90Ms: percentile(gaps, 0.9), p99Ms: percentile(gaps, 0.99),
      worstMs: gaps[gaps.length - 1], mainThreadMedianMs: percentile(work, 0.5), mainThreadP90Ms: percentile(work, 0.9) };
    results.push(result);
    console.log(`${width}x${height}: ${result.fps.toFixed(1)} fps over ${seconds.toFixed(1)} s; frame ms median ` +
      `${result.medianMs.toFixed(1)}, p90 ${result.p90Ms.toFixed(1)}, p99 ${result.p99Ms.toFixed(1)}, ` +
      `worst ${result.worstMs.toFixed(1)}; main thread per frame median ${result.mainThreadMedianMs.toFixed(1)}, ` +
      `p90 ${result.mainThreadP90Ms.toFixed(1)}`);
    await context.close();
  }
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
if (json) fs.writeFileSync(json, JSON.stringify(results, null, 2) + "\n");
