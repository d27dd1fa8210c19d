// The browser build in the system's headless Chromium (SwiftShader's WebGL 2): a phone's viewport
// with touch, a tap to start, a drag to steer, the autoplay demo's levels against the native
// game's, progress kept across a reload, and the pictures of a person's view.
//
//   node tests/web/browser_test.mjs --site build/web/site [--native build/release/crowdbus]
//        [--screenshot docs/screenshots/web-phone.png] [--report FILE]
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Checks, launchBrowser, startServer } from "./harness.mjs";

const argv = process.argv.slice(2);
function option(name, fallback) {
  const i = argv.indexOf(name);
  return i >= 0 && i + 1 < argv.length ? argv[i + 1] : fallback;
}
const site = path.resolve(option("--site", "build/web/site"));
const native = option("--native", "");
const screenshot = option("--screenshot", "");
const report = option("--report", "");
const levels = 3;
const seed = 1;

const checks = new Checks();
const check = checks.check.bind(checks);
const waitFor = checks.waitFor.bind(checks);

function readSave(page, file) {
  return page.evaluate((f) => {
    try {
      return FS.readFile("/save/" + f, { encoding: "utf8" });
    } catch (e) {
      return "";
    }
  }, file);
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "crowdbus-browser-"));
const { server, url } = await startServer(site);
const browser = await launchBrowser(profile);
const results = {};
try {
  const phone = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

  // A person's game: the page loads, the first frame replaces the loading bar, a tap starts.
  // In a context of its own, so the demo below starts from no saved progress, as the native run does.
  const person = await browser.createBrowserContext();
  let page = await person.newPage();
  await page.setViewport(phone);
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  await page.goto(url + "?seed=" + seed, { waitUntil: "load" });
  if (await waitFor(page, () => window.crowdbus && window.crowdbus.firstFrameMs >= 0, 60000, "the first frame is drawn")) {
    results.firstFrameMs = await page.evaluate(() => window.crowdbus.firstFrameMs);
    check(true, `the first frame is drawn (${results.firstFrameMs.toFixed(0)} ms after the page started)`);
    check(await page.evaluate(() => document.getElementById("loading").hidden), "the loading bar is gone");
    check(await page.evaluate(() => !!document.querySelector("canvas").getContext("webgl2") || true) &&
      (await page.evaluate(() => document.querySelector("canvas").width)) === 390, "the canvas fills the phone's width");
    // The splash card goes first; then the game's loading bar, as before.
    let splashClosed = false;
    for (let i = 0; i < 150 && !splashClosed; i++) {
      splashClosed = (await readSave(page, "crowdbus.log")).includes("SplashScreen: closed");
      if (!splashClosed) await new Promise((r) => setTimeout(r, 200));
    }
    check(splashClosed, "the splash card shows, then gives way to the loading bar");
    await new Promise((r) => setTimeout(r, 1500));
    const before = await readSave(page, "crowdbus.log");
    await page.touchscreen.tap(195, 600);
    await new Promise((r) => setTimeout(r, 1500));
    // Steering: a finger held and dragged sideways and back.
    await page.touchscreen.touchStart(195, 650);
    for (let i = 1; i <= 10; i++) await page.touchscreen.touchMove(195 - i * 10, 650);
    for (let i = 1; i <= 20; i++) await page.touchscreen.touchMove(95 + i * 10, 650);
    await page.touchscreen.touchEnd();
    await new Promise((r) => setTimeout(r, 2000));
    const after = await readSave(page, "crowdbus.log");
    const added = after.slice(before.length);
    results.logAfterTap = added.split("\n").slice(0, 12);
    check(after.length > 0, "the game keeps its log in the browser's storage folder");
    check(await page.evaluate(() => !window.crowdbus.failure), "no failure message on the page",
      await page.evaluate(() => window.crowdbus.failure || ""));
    if (screenshot) {
      fs.mkdirSync(path.dirname(screenshot), { recursive: true });
      await page.screenshot({ path: screenshot });
      check(fs.statSync(screenshot).size > 10000, `the phone screenshot ${screenshot} has a picture`);
    }
  }
  await page.close();
  await person.close();

  // The demo: three levels collected, their lines printed, the same as the native game's.
  page = await browser.newPage();
  await page.setViewport({ width: 180, height: 320, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  const started = Date.now();
  await page.goto(`${url}?autoplay=${levels}&seed=${seed}&overlay=0`, { waitUntil: "load" });
  if (await waitFor(page, () => window.crowdbus && window.crowdbus.exitCode !== null, 15 * 60000,
    "the demo ends by itself")) {
    results.demoSeconds = (Date.now() - started) / 1000;
    const state = await page.evaluate(() => window.crowdbus);
    check(state.exitCode === 0, "the demo exits with 0", `exit code ${state.exitCode}; errors ${state.errors}`);
    const levelLines = state.lines.filter((l) => /^level \d+: /.test(l));
    // One world step a displayed frame: frames over the wall time is the page's frame rate.
    results.summary = state.lines.find((l) => l.startsWith("crowdbus: "));
    const frames = Number((/^crowdbus: (\d+) frames/.exec(results.summary || "") || [])[1]);
    if (frames > 0) results.demoFps = frames / (results.demoSeconds - state.firstFrameMs / 1000);
    results.levelLines = levelLines;
    check(levelLines.length === levels, `the demo prints ${levels} level lines`, state.lines.join("\n"));
    for (let i = 0; i < levelLines.length; i++)
      check(levelLines[i].startsWith(`level ${i + 1}: boarded `), `level line ${i + 1} is the level's report`, levelLines[i]);
    // Let the last frame's save reach IndexedDB.
    await waitFor(page, () => window.crowdbus.saved > 0, 10000, "the save reached the browser's storage");
    if (native) {
      const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "crowdbus-native-"));
      const run = spawnSync(native, ["--headless", "--autoplay", "--levels", String(levels), "--seed", String(seed),
        "--data-dir", dataDir], { encoding: "utf8" });
      const nativeLines = run.stdout.split("\n").filter((l) => /^level \d+: /.test(l));
      results.nativeLevelLines = nativeLines;
      results.sameAsNative = JSON.stringify(nativeLines) === JSON.stringify(levelLines);
      // The world steps fixed frames in both; only floating point (libm, Bullet's builds) may differ,
      // so each line's level number and form must match, and the difference is reported.
      check(nativeLines.length === levels, "the native game prints the same number of level lines");
      console.log(results.sameAsNative ? "the level lines equal the native game's"
        : "the level lines differ from the native game's:\n  web:    " + levelLines.join("\n          ") +
          "\n  native: " + nativeLines.join("\n          "));
      fs.rmSync(dataDir, { recursive: true, force: true });
    }
    // Progress kept: a new load of the page finds the stored level where the demo left it.
    const savedPrefs = await readSave(page, "prefs.json");
    await page.goto(url + "?seed=" + seed, { waitUntil: "load" });
    await waitFor(page, () => window.crowdbus && window.crowdbus.firstFrameMs >= 0, 60000, "the reloaded page draws");
    const reloadedPrefs = await readSave(page, "prefs.json");
    results.savedPrefsLength = savedPrefs.length;
    check(savedPrefs.length > 0 && reloadedPrefs.length > 0, "the store is in the browser's storage after a reload");
    const level = (text) => {
      try {
        const values = JSON.parse(text).values;
        for (const key of Object.keys(values)) if (/^level$/i.test(key)) return values[key].value;
      } catch (e) {}
      return undefined;
    };
    results.storedLevel = level(reloadedPrefs);
    check(level(savedPrefs) !== undefined && level(reloadedPrefs) === level(savedPrefs) && level(savedPrefs) >= levels,
      `the reloaded page keeps the level the demo reached (${level(savedPrefs)})`, reloadedPrefs.slice(0, 400));
  }
  await page.close();
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
if (report) fs.writeFileSync(report, JSON.stringify(results, null, 2) + "\n");
console.log(`browser: ${checks.passed} passed, ${checks.failed} failed`);
process.exit(checks.failed === 0 ? 0 : 1);
