#!/usr/bin/python3
"""A link to the page as a chat shows it: the card that the page's meta
tags make (og:title, og:description, og:image, twitter:card), laid out in
a dark chat's bubble, the site's name over the title in bold, the
description and the picture, large for summary_large_image and a
thumbnail beside the text for summary. Headless Chromium draws it to
BUILD/preview.png, from BUILD/preview/ where the page and everything
Chromium writes stays (its profile, its TMPDIR, its HOME).
  tools/preview.py BUILD [PAGE]
PAGE is the page's folder, dist/web by default; a picture it does not hold
is taken from docs/, where tools/web.sh takes the site's pictures from."""
import html
import html.parser
import os
import shutil
import subprocess
import sys

from PIL import Image, ImageChops

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH, HEIGHT = 560, 900  # the chat's window; the picture is cut to the bubble
CHAT = (0x1e, 0x1f, 0x22)  # the chat's background


class Tags(html.parser.HTMLParser):
    """The head's meta tags by property or name, and its title."""

    def __init__(self):
        super().__init__()
        self.meta = {}
        self.title = ""
        self.in_title = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        key = attrs.get("property") or attrs.get("name")
        if tag == "meta" and key and "content" in attrs:
            self.meta.setdefault(key, attrs["content"])
        self.in_title = tag == "title"

    def handle_endtag(self, tag):
        self.in_title = False

    def handle_data(self, data):
        if self.in_title:
            self.title += data


def card(tags, picture):
    meta = tags.meta
    # Chats name the site by og:site_name, else by what the page calls itself.
    site = meta.get("og:site_name") or tags.title.strip()
    title = meta.get("og:title") or meta.get("twitter:title") or tags.title.strip()
    text = meta.get("og:description") or meta.get("twitter:description") or meta.get("description", "")
    large = meta.get("twitter:card") == "summary_large_image"
    alt = meta.get("og:image:alt", "")
    # The card's edge in the page's own colour, as some chats show it.
    bar = meta.get("theme-color", "#4e5058")
    img = '<img class="%s" src="%s" alt="%s">' % ("large" if large else "thumb", html.escape(picture),
                                                 html.escape(alt)) if picture else ""
    e = html.escape
    return """<!doctype html>
<html><head><meta charset="utf-8"><style>
body { margin: 0; background: #1e1f22; font: 15px/1.35 "DejaVu Sans", sans-serif; color: #dbdee1; }
.message { display: flex; gap: 12px; padding: 16px; }
.avatar { flex: none; width: 40px; height: 40px; border-radius: 50%%; background: #5865f2; }
.who { font-weight: bold; color: #f2f3f5; }
.who small { font-weight: normal; color: #949ba4; margin-left: 6px; font-size: 12px; }
.bubble { margin-top: 6px; padding: 12px 14px; max-width: 432px; background: #2b2d31; border-radius: 12px;
          border-left: 4px solid %s; display: grid; grid-template-columns: 1fr auto; column-gap: 12px; }
.site, .title, .text { grid-column: 1; }
.site { font-size: 12px; color: #b5bac1; }
.title { margin-top: 4px; font-weight: bold; color: #00a8fc; }
.text { margin-top: 6px; font-size: 14px; display: -webkit-box; -webkit-box-orient: vertical;
        -webkit-line-clamp: 3; overflow: hidden; }
.large { grid-column: 1 / 3; margin-top: 12px; width: 100%%; border-radius: 6px; }
.thumb { grid-column: 2; grid-row: 1 / 4; width: 80px; height: 80px; object-fit: cover; border-radius: 6px; }
</style></head><body>
<div class="message"><div class="avatar"></div><div>
<div class="who">A friend<small>today at 20:15</small></div>
<div class="bubble">
<div class="site">%s</div>
<div class="title">%s</div>
<div class="text">%s</div>
%s
</div></div></div>
</body></html>
""" % (e(bar), e(site), e(title), e(text), img)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    page = os.path.abspath(sys.argv[2] if len(sys.argv) == 3 else os.path.join(ROOT, "dist", "web"))
    tags = Tags()
    with open(os.path.join(page, "index.html"), encoding="utf-8") as f:
        tags.feed(f.read())
    for key in ("og:title", "og:description", "og:image", "twitter:card"):
        if key not in tags.meta:
            sys.exit("tools/preview.py: the page has no %s" % key)

    work = os.path.join(build, "preview")
    shutil.rmtree(work, ignore_errors=True)
    for d in ("profile", "tmp", "home"):
        os.makedirs(os.path.join(work, d))
    # A page's own picture, by a path of the page; one on another host
    # is not fetched (the machine reaches none).
    image = tags.meta["og:image"]
    picture = None
    if "://" not in image:
        name = image.split("?")[0].lstrip("/")
        found = [p for p in (os.path.join(page, name), os.path.join(ROOT, "docs", os.path.basename(name)))
                 if os.path.isfile(p)]
        if not found:
            sys.exit("tools/preview.py: no picture %s in %s or docs/" % (image, page))
        picture = os.path.basename(name)
        shutil.copy(found[0], os.path.join(work, picture))
    with open(os.path.join(work, "card.html"), "w", encoding="utf-8") as f:
        f.write(card(tags, picture))

    shot = os.path.join(work, "shot.png")
    env = dict(os.environ, TMPDIR=os.path.join(work, "tmp"), HOME=os.path.join(work, "home"),
               XDG_CONFIG_HOME=os.path.join(work, "home"), XDG_CACHE_HOME=os.path.join(work, "home"))
    env.pop("DISPLAY", None)
    # As root Chromium needs --no-sandbox; /dev/shm would outlive a crash.
    subprocess.run(["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    "--disable-dev-shm-usage", "--hide-scrollbars", "--force-device-scale-factor=1",
                    "--user-data-dir=" + os.path.join(work, "profile"), "--window-size=%d,%d" % (WIDTH, HEIGHT),
                    "--screenshot=" + shot, "file://" + os.path.join(work, "card.html")],
                   check=True, env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "chromium.log"), "w"))
    # Cut to the message and a margin of the chat around it.
    drawn = Image.open(shot).convert("RGB")
    box = ImageChops.difference(drawn, Image.new("RGB", drawn.size, CHAT)).getbbox()
    if not box:
        sys.exit("tools/preview.py: Chromium drew nothing of the card")
    out = os.path.join(build, "preview.png")
    drawn.crop((0, 0, drawn.width, min(drawn.height, box[3] + 16))).save(out)
    print(out)


if __name__ == "__main__":
    main()
