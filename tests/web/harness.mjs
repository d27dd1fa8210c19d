// What the browser tests share: the system's Chromium, the page's own server and a tally of checks.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";

export function findChromium() {
  for (const candidate of [process.env.CHROMIUM, "/usr/lib/chromium/chromium", "/usr/bin/chromium"]) {
    if (candidate && fs.existsSync(candidate)) return candidate;
  }
  throw new Error("No Chromium found (Debian's chromium package)");
}

// The page's own server on a free port of 127.0.0.1; serveArgs go to web/serve.py (--missing NAME).
export function startServer(site, serveArgs = []) {
  const script = path.join(path.dirname(new URL(import.meta.url).pathname), "../../web/serve.py");
  const server = spawn("python3", [script, "--port", "0", ...serveArgs, site], { stdio: ["ignore", "ignore", "pipe"] });
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("the server did not start: " + text)), 10000);
    server.stderr.on("data", (chunk) => {
      text += chunk;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({ server, url: m[0] });
      }
    });
    server.on("exit", (code) => reject(new Error(`the server exited (${code}): ${text}`)));
  });
}

// Headless Chromium drawing WebGL 2 with SwiftShader; extraArgs are further switches.
export function launchBrowser(userDataDir, extraArgs = []) {
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir,
    // The demo's wait outlasts puppeteer's default three minutes for one call on a small machine.
    protocolTimeout: 20 * 60000,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
      "--autoplay-policy=no-user-gesture-required", "--disable-background-timer-throttling", ...extraArgs],
  });
}

export class Checks {
  passed = 0;
  failed = 0;
  check(ok, what, detail = "") {
    if (ok) {
      this.passed++;
      console.log(`ok: ${what}`);
    } else {
      this.failed++;
      console.log(`FAILED: ${what}${detail ? "\n  " + detail : ""}`);
    }
    return ok;
  }
  // Polls the page until predicate holds; a timeout is a failed check with the page's state.
  async waitFor(page, predicate, timeoutMs, what, arg) {
    try {
      await page.waitForFunction(predicate, { timeout: timeoutMs, polling: 200 }, arg);
      return true;
    } catch (error) {
      const state = await page.evaluate(() => JSON.stringify({ failure: window.crowdbus && window.crowdbus.failure,
        lines: window.crowdbus && window.crowdbus.lines.slice(-5), errors: window.crowdbus && window.crowdbus.errors }))
        .catch((e) => String(e));
      this.check(false, what, `${error.message} (allowed ${timeoutMs} ms); page: ${state}`);
      return false;
    }
  }
}
