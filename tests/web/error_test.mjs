// What the page shows when it cannot run as it should, in the system's headless Chromium: a file
// of the site missing, a browser without WebGL 2, and browser storage that is refused or full.
// Each must put a readable message on the page instead of leaving a blank canvas; without storage
// the game still plays and says that progress is not kept.
//
//   node tests/web/error_test.mjs --site build/web/site [--pictures DIR]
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
const pictures = option("--pictures", "");
const checks = new Checks();
const phone = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

// IndexedDB refusing every database, as a browser does in a private window or with storage off.
function refuseIndexedDb() {
  const refuse = function () {
    const request = { result: undefined, readyState: "done" };
    request.error = new DOMException("The user denied permission to access the database.", "InvalidStateError");
    setTimeout(() => {
      if (request.onerror) request.onerror({ target: request, preventDefault() {}, stopPropagation() {} });
    }, 0);
    return request;
  };
  Object.defineProperty(IDBFactory.prototype, "open", { value: refuse });
}

// What the page shows: its message box and notice line, whether they can be seen, and the game's state.
function pageState(page) {
  return page.evaluate(() => {
    const seen = (id) => {
      const e = document.getElementById(id);
      const box = e.getBoundingClientRect();
      return !e.hidden && getComputedStyle(e).display !== "none" && box.width > 0 && box.height > 0 ? e.textContent : "";
    };
    const game = window.crowdbus || {};
    return { message: seen("message"), notice: seen("notice"), loading: seen("loading"),
      firstFrameMs: game.firstFrameMs === undefined ? -1 : game.firstFrameMs };
  });
}

async function picture(page, name) {
  if (!pictures) return;
  fs.mkdirSync(pictures, { recursive: true });
  await page.screenshot({ path: path.join(pictures, `web-error-${name}.png`) });
}

// One case: its own server, browser and profile, so a refused store or a switch touches no other.
async function runCase(name, { missing = [], switches = [], setup = null, query = "" }, expect) {
  console.log(`== ${name} ==`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "crowdbus-browser-error-"));
  const { server, url } = await startServer(site, missing.flatMap((m) => ["--missing", m]));
  const browser = await launchBrowser(profile, switches);
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    if (setup) await setup(page, url);
    await page.goto(url + query, { waitUntil: "load" });
    await expect(page);
    await picture(page, name);
  } catch (error) {
    checks.check(false, `${name}: the case ran`, String(error && error.stack || error));
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// A file the page cannot do without: the message says a file could not be loaded, and names it.
for (const file of ["crowdbus.js", "crowdbus.wasm", "crowdbus.data"]) {
  await runCase(`missing ${file}`, { missing: [file] }, async (page) => {
    const shown = await checks.waitFor(page, () => !document.getElementById("message").hidden, 60000,
      `missing ${file}: a message is shown`);
    if (!shown) return;
    const state = await pageState(page);
    checks.check(/could not be loaded/.test(state.message) && state.message.includes(file),
      `missing ${file}: the message says which file could not be loaded`, JSON.stringify(state));
    checks.check(state.loading === "", `missing ${file}: the loading bar gives way to the message`, JSON.stringify(state));
    checks.check(state.firstFrameMs < 0, `missing ${file}: no game frame is drawn`, JSON.stringify(state));
  });
}

// Chromium with WebGL 2 turned off: the page says what the browser lacks before loading the game.
await runCase("no WebGL 2", { switches: ["--disable-webgl2"] }, async (page) => {
  const shown = await checks.waitFor(page, () => !document.getElementById("message").hidden, 30000,
    "no WebGL 2: a message is shown");
  if (!shown) return;
  const state = await pageState(page);
  checks.check(/WebGL 2/.test(state.message), "no WebGL 2: the message names WebGL 2", JSON.stringify(state));
  checks.check(state.loading === "", "no WebGL 2: the loading bar gives way to the message", JSON.stringify(state));
});

// Storage refused: the game plays from a fresh start and the page says progress is not kept.
await runCase("storage refused", { setup: (page) => page.evaluateOnNewDocument(refuseIndexedDb) }, async (page) => {
  if (!(await checks.waitFor(page, () => window.crowdbus && window.crowdbus.firstFrameMs >= 0, 60000,
    "storage refused: the game draws its first frame"))) return;
  await checks.waitFor(page, () => !document.getElementById("notice").hidden, 20000, "storage refused: a notice is shown");
  const state = await pageState(page);
  checks.check(/Progress cannot be saved: the browser's storage is refused/.test(state.notice),
    "storage refused: the notice says progress is not kept because the storage is refused",
    JSON.stringify(state));
  checks.check(state.message === "", "storage refused: the game is not stopped", JSON.stringify(state));
});

// Storage full: IndexedDB opens and reads, but every write is refused for want of quota, as when the
// disk or the origin's share of it is full; the demo's store is written before its first level.
function fillIndexedDb() {
  Object.defineProperty(IDBObjectStore.prototype, "put", {
    value() {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    },
  });
}
await runCase("storage full", { query: "?autoplay=1&seed=1", setup: (page) => page.evaluateOnNewDocument(fillIndexedDb) },
  async (page) => {
    if (!(await checks.waitFor(page, () => window.crowdbus && window.crowdbus.firstFrameMs >= 0, 60000,
      "storage full: the game draws its first frame"))) return;
    await checks.waitFor(page, () => !document.getElementById("notice").hidden, 10 * 60000,
      "storage full: a notice is shown when the store is written");
    const state = await pageState(page);
    checks.check(/Progress cannot be saved: the browser's storage is full/.test(state.notice),
      "storage full: the notice says progress is not kept because the storage is full", JSON.stringify(state));
    checks.check(state.message === "", "storage full: the game is not stopped", JSON.stringify(state));
  });

console.log(`browser errors: ${checks.passed} passed, ${checks.failed} failed`);
process.exit(checks.failed === 0 ? 0 : 1);
