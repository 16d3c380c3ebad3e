#!/usr/bin/python3
"""Lighthouse on the browser zip, as make bench runs it: the zip served on
127.0.0.1 as a host serves it (the page's text compressed, the .gz files
as they are), audited in Debian's Chromium with the mobile preset three
times and the desktop preset three times. Prints each run's four scores,
Total Blocking Time and Cumulative Layout Shift, then the mobile Total
Blocking Time of three runs under a real 4x CPU slowdown, then the audits
that failed, the most often failed first.

Lighthouse (from npm, at the version below) is installed on first use
into BUILD/lighthouse, with no browser of its own.
  tools/lighthouse.py BUILD_DIR [WEB_BUILD_DIR]"""
import collections
import functools
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser as B  # noqa: E402

VERSION = "12.8.2"
RUNS = 3
# The audits that failed most often, of each preset.
TOP = 10
CATEGORIES = ["performance", "accessibility", "best-practices", "seo"]
# What a host compresses on the fly; the .gz files go as they are.
TEXT = (".html", ".js", ".css", ".webmanifest", ".txt", "/")


class Host(B.Quiet):
    """The test server, but text goes gzipped to a browser that takes it,
    as most hosts send it."""

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not self.path.split("?")[0].endswith(TEXT) or "gzip" not in self.headers.get("Accept-Encoding", "") \
                or not os.path.isfile(path):
            return super().do_GET()
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), mtime=0)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        self.wfile.write(body)


def install(folder):
    """Lighthouse's command line, installed into folder if it is not yet."""
    cli = os.path.join(folder, "node_modules", "lighthouse", "cli", "index.js")
    marker = os.path.join(folder, "version")
    if os.path.isfile(cli) and os.path.isfile(marker) and open(marker).read() == VERSION:
        return cli
    print("Installing Lighthouse %s into %s" % (VERSION, folder), flush=True)
    env = dict(os.environ, PUPPETEER_SKIP_DOWNLOAD="1", PUPPETEER_SKIP_CHROMIUM_DOWNLOAD="1")
    subprocess.run(["npm", "install", "--prefix", folder, "--cache", os.path.join(folder, "npm-cache"),
                    "--no-audit", "--no-fund", "--no-save", "--loglevel=error", "lighthouse@" + VERSION],
                   check=True, env=env, stdout=subprocess.DEVNULL)
    with open(marker, "w") as f:
        f.write(VERSION)
    return cli


# How the simulated and the real slowdown see this page's tasks.
WHY_TWO_TBT = ("Simulated: Lighthouse multiplies each task measured at full speed by 4; real: the CPU runs 4x "
               "slower. A frame's passes run in tasks of at most 8 ms and a pass at either speed: a long task "
               "is the page's or the game's start.")


def audit(cli, url, preset, scratch, real_slowdown=False):
    """One run of Lighthouse: its report as a dict. real_slowdown slows
    Chromium's CPU 4x for real (DevTools) instead of simulating it."""
    report = os.path.join(scratch, "report.json")
    flags = "--headless=new --disable-gpu --no-first-run"
    if os.geteuid() == 0:
        flags += " --no-sandbox"
    args = ["node", cli, url, "--output=json", "--output-path=" + report, "--quiet",
            "--chrome-flags=" + flags, "--only-categories=" + ",".join(CATEGORIES)]
    if preset == "desktop":
        args.append("--preset=desktop")
    if real_slowdown:
        args.append("--throttling-method=devtools")
    # Chrome's profile goes into the scratch folder, and with it.
    env = dict(os.environ, CHROME_PATH=shutil.which("chromium") or "/usr/bin/chromium", TMPDIR=scratch)
    subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    with open(report) as f:
        return json.load(f)


def failed_audits(report):
    """The audits of the four categories that did not pass, with what
    they found."""
    ids = {ref["id"] for c in CATEGORIES for ref in report["categories"][c]["auditRefs"]}
    for name in sorted(ids):
        a = report["audits"][name]
        if a["scoreDisplayMode"] in ("binary", "numeric", "metricSavings") and a["score"] is not None \
                and a["score"] < 0.9:
            yield name, a["title"], a.get("displayValue", "")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1]
    web = sys.argv[2] if len(sys.argv) == 3 else os.path.join(root, "build-web")
    with open(os.path.join(root, "CMakeLists.txt")) as f:
        game = re.search(r"^project\(Lumpeko VERSION ([0-9.]+)", f.read(), re.M).group(1)
    zip_path = os.path.join(web, "lumpeko-%s-web.zip" % game)
    if not os.path.isfile(zip_path):
        print("lighthouse: no browser zip %s (make web)" % zip_path)
        return
    if not shutil.which("chromium") or not shutil.which("npm"):
        print("lighthouse: chromium or npm is missing (tools/deps.sh test)")
        return
    cli = install(os.path.abspath(os.path.join(build, "lighthouse")))
    scratch = tempfile.mkdtemp(prefix="lighthouse.", dir=os.path.abspath(build))
    site = None
    try:
        site = B.Site(scratch, zip_path)
        site.server.RequestHandlerClass = functools.partial(Host, directory=os.path.dirname(site.dir))
        failures = collections.Counter()
        found = {}
        mobile_tbt = []
        print("%-22s %6s %6s %6s %6s %9s %7s" % ("Lighthouse " + VERSION, "perf", "a11y", "best", "seo", "TBT ms", "CLS"))
        for preset in ("mobile", "desktop"):
            for run in range(1, RUNS + 1):
                report = audit(cli, site.url, preset, scratch)
                scores = [report["categories"][c]["score"] for c in CATEGORIES]
                tbt = report["audits"]["total-blocking-time"]["numericValue"]
                cls = report["audits"]["cumulative-layout-shift"]["numericValue"]
                if preset == "mobile":
                    mobile_tbt.append(tbt)
                print("%-22s %s %9.0f %7.3f" % ("%s, run %d" % (preset, run),
                      " ".join("%6s" % ("-" if s is None else "%.0f" % (s * 100)) for s in scores), tbt, cls),
                      flush=True)
                for name, title, value in failed_audits(report):
                    failures[(preset, name)] += 1
                    found[(preset, name)] = (title, value)
        print("Mobile Total Blocking Time, simulated 4x beside a real 4x slowdown (devtools):")
        print("  " + WHY_TWO_TBT)
        for run, simulated in enumerate(mobile_tbt, 1):
            report = audit(cli, site.url, "mobile", scratch, real_slowdown=True)
            real = report["audits"]["total-blocking-time"]["numericValue"]
            print("  run %d: simulated %5.0f ms, real 4x %5.0f ms" % (run, simulated, real), flush=True)
        for preset in ("mobile", "desktop"):
            worst = sorted((-n, name) for (p, name), n in failures.items() if p == preset)[:TOP]
            print("Failed in the %s runs:%s" % (preset, "" if worst else " none"))
            for n, name in worst:
                title, value = found[(preset, name)]
                print("  %d of %d  %s: %s%s" % (-n, RUNS, name, title, " (%s)" % value if value else ""))
    finally:
        if site:
            site.close()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
