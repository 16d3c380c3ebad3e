"""What the two WebDriver engines share (firefox.py over BiDi, webkit.py
over the classic HTTP protocol): keys, the mouse and fingers as WebDriver
input actions, which both take in the same form."""
import browser as B

# Keys by their SDL names, as WebDriver's key values.
KEYS = {
    "up": "\ue013", "down": "\ue015", "left": "\ue012", "right": "\ue014", "space": " ",
    "escape": "\ue00c", "return": "\ue006", "f11": "\ue03b", "m": "m", "left alt": "\ue00a",
    "page down": "\ue00f", "f5": "\ue035", "r": "r", "s": "s", "w": "w",
}
MODIFIERS = ((B.CTRL, "\ue009"), (B.ALT, "\ue00a"))


class Browser(B.Browser):
    """An engine that takes WebDriver's input actions through perform()."""

    def __init__(self, scratch):
        super().__init__(scratch)
        self.fingers = {}

    def perform(self, sources):
        raise NotImplementedError

    def key(self, name, down=True, modifiers=0):
        value = KEYS[name]
        # A modifier held already (Alt before Alt+Enter) is not pressed again.
        mods = [m for bit, m in MODIFIERS if modifiers & bit and m not in self.held]
        if down:
            steps = [{"type": "keyDown", "value": v} for v in mods + [value]]
            self.held.add(value)
        else:
            steps = [{"type": "keyUp", "value": v} for v in [value] + mods[::-1]]
            self.held.discard(value)
        self.perform([{"type": "key", "id": "keyboard", "actions": steps}])

    def click(self, x, y):
        self.perform([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": round(x), "y": round(y)},
            {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}])

    def touch(self, kind, *points):
        """Fingers as (id, x, y), as chromium.py takes them: touchStart with
        every finger down so far, touchMove, touchEnd with the fingers that
        lift. Each finger is a pointer of its own; WebDriver cannot cancel
        a touch."""
        sources = []
        for i, x, y in points:
            at = {"type": "pointerMove", "x": round(x), "y": round(y)}
            if kind == "touchStart" and i not in self.fingers:
                steps = [at, {"type": "pointerDown", "button": 0}]
                self.fingers[i] = True
            elif kind == "touchMove":
                steps = [at]
            elif kind == "touchEnd":
                steps = [{"type": "pointerUp", "button": 0}]
                self.fingers.pop(i, None)
            elif kind == "touchCancel":
                B.fail("WebDriver has no cancelled touch")
            else:
                continue
            sources.append({"type": "pointer", "id": "finger%d" % i, "parameters": {"pointerType": "touch"},
                            "actions": steps})
        if sources:
            self.perform(sources)
