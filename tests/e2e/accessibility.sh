# A screen reader's view of the real clock and the real popup, read through
# AT-SPI as Orca reads it, on a private session and accessibility bus: each
# panel shown in turn through its page tab, every focusable object named,
# the selection following the tab, the lists named, an alarm row read whole,
# the hidden mailbox not exposed, and the popup an alert with its message.
source "$TKW_E2E_LIB"
e2e_init
e2e_start_desktop

prog="$E2E_TMP/program folder"
e2e_program_folder "$prog"
message='Call the plumber about the kitchen tap[vbCrLf]before noon'
printf '73051.5\244%s\244%s\r\n' "$message" "$prog/SPKGLISS.WAV" >"$prog/alarms.dat"

cat >"$E2E_TMP/read_tree.py" <<'PY'
import os, re, subprocess, sys, time

prog, message = sys.argv[1], sys.argv[2]
procs, failures = [], []

def check(ok, what):
    if not ok:
        failures.append(what)

def start(cmd, env=None):
    p = subprocess.Popen(cmd, env=env)
    procs.append(p)
    return p

# Deadlines grow with the suite's slowdown factor; a state that comes ends the wait at once.
SLOWDOWN = int(os.environ.get("TKW_TEST_SLOWDOWN") or 1)

def wait_for(test, secs=15):
    deadline = time.time() + secs * SLOWDOWN
    while time.time() < deadline:
        result = test()
        if result:
            return result
        time.sleep(0.1)
    return None

def has_bus():
    return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                          capture_output=True, text=True).stdout.find("true") >= 0

def walk(obj):
    yield obj
    for child in obj:
        if child is not None:
            yield from walk(child)

def states(obj):
    return obj.getState()

def showing(obj):
    return states(obj).contains(pyatspi.STATE_SHOWING)

def find(root, role, name=None):
    return [o for o in walk(root) if o.getRoleName() == role and (name is None or o.name == name)]

def press(obj):
    action = obj.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"{obj.name!r} has no Press action: {names}")
    action.doAction(names.index("Press"))

def meaningful(name):
    # A letter at least: not the "12" of a countdown or the "6" of a symbol font.
    return re.search(r"[^\W\d_]", name or "") is not None

def focusable_named(root, where):
    for o in walk(root):
        st = states(o)
        if not (st.contains(pyatspi.STATE_FOCUSABLE) and st.contains(pyatspi.STATE_SHOWING)):
            continue
        # The items of a drop-down list are its values ("Hours", "7"): a number is right there.
        in_list = o.getRoleName() == "list item" and o.parent and o.parent.parent \
            and o.parent.parent.getRoleName() == "combo box"
        check(o.name if in_list else meaningful(o.name), f"{where}: focusable {o.getRoleName()} named {o.name!r}")

def app_named(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for a in desktop:
        if a is not None and a.name == name and a.childCount > 0:
            return a
    return None

try:
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    if not wait_for(has_bus):
        sys.exit("FAIL: the accessibility bus did not start")
    import pyatspi
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")

    start([prog + "/TKW"], env)
    # The program names itself as the panels show it.
    app = wait_for(lambda: app_named("Tickwell"))
    if not app:
        sys.exit("FAIL: the clock did not appear on the accessibility bus")
    frame = app[0]
    check(frame.name == "Tickwell", f"main window named {frame.name!r}")
    check(not find(frame, "text"), "a text field is exposed (the mailbox is for the program's own use)")

    strips = find(frame, "page tab list")
    check(len(strips) == 1, f"{len(strips)} page tab lists")
    tabs = [t for t in strips[0]] if strips else []
    check([t.getRoleName() for t in tabs] == ["page tab"] * 4, "the tabs are not four page tabs")
    check([t.name for t in tabs] == ["Clock", "Alarms", "Stopwatch", "Egg Timer"],
          f"tabs named {[t.name for t in tabs]}")

    for index, tab in enumerate(tabs):
        press(tab)
        panel = wait_for(lambda: [p for p in find(frame, "panel", tab.name) if showing(p)], 5)
        check(panel, f"the {tab.name} panel did not show")
        selected = wait_for(lambda: [t.name for t in tabs if states(t).contains(pyatspi.STATE_SELECTED)]
                            == [tab.name], 5)
        check(selected, f"after {tab.name}: selected {[t.name for t in tabs if states(t).contains(pyatspi.STATE_SELECTED)]}")
        focusable_named(frame, f"{tab.name} panel")

    lists = find(frame, "list", "Alarms")
    check(len(lists) == 1, "no list named Alarms")
    rows = [r.name for r in lists[0]] if lists else []
    whole = message.replace("[vbCrLf]", " ")
    check(any(whole in r for r in rows), f"alarm rows read {rows}, not the whole message")
    for name, heading in (("Hours", "Hr."), ("Minutes", "Min."), ("Seconds", "Sec.")):
        boxes = find(frame, "combo box", name)
        check(len(boxes) == 1, f"no drop-down list named {name}")
        labels = [r.getTarget(0).name for b in boxes for r in b.getRelationSet()
                  if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
        check(labels == [heading], f"{name} labelled by {labels}")
    collapse = find(frame, "push button", "Hide Lower Section")
    check(len(collapse) == 1, "no button named Hide Lower Section")
    check(collapse and re.fullmatch(r"Available in \d+ seconds?", collapse[0].description),
          f"collapse button description {collapse[0].description if collapse else None!r}")
    check(len(find(frame, "push button", "Show Lower Section")) == 1, "no button named Show Lower Section")
    for link in ("Click here to tell a friend",):
        check(len(find(frame, "link", link)) == 1, f"no link {link!r}")

    # A one-second egg timer: "Time's Up !!!" is spoken once, not at every blink.
    from gi.repository import GLib
    spoken = []
    def showing_changed(event):
        if event.detail1 == 1 and event.source.getRoleName() == "notification":
            spoken.append(event.source.name)
    pyatspi.Registry.registerEventListener(showing_changed, "object:state-changed:showing")
    seconds = find(frame, "combo box", "Seconds")[0]
    focused = []
    def focus_changed(event):
        if event.detail1 == 1 and event.source.name == "Seconds":
            focused.append(True)
    pyatspi.Registry.registerEventListener(focus_changed, "object:state-changed:focused")
    def run_loop(secs, until=lambda: False):
        loop = GLib.MainLoop()
        deadline = time.time() + secs
        def tick():
            if until() or time.time() >= deadline:
                loop.quit()
                return False
            return True
        GLib.timeout_add(50, tick)
        loop.run()
    # The focus event coming back shows that the clock sends this listener its events.
    seconds.queryAction().doAction([seconds.queryAction().getName(i)
                                    for i in range(seconds.queryAction().nActions)].index("SetFocus"))
    run_loop(5 * SLOWDOWN, lambda: focused)
    check(focused, "no focus event from the Seconds list")
    # The keys go through the X server, the press below over the bus: the
    # press waits until the list shows the key's choice on screen.
    x, y, w, h = seconds.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    def drawn():
        return subprocess.run(f"import -window root -crop {w}x{h}+{x}+{y} rgb:- | md5sum", shell=True,
                              capture_output=True, text=True).stdout
    before = drawn()
    subprocess.run(["xdotool", "key", "--delay", "100", "Escape", "1"], check=True)
    check(wait_for(lambda: drawn() != before, 5), "the Seconds list did not change with the key")
    press([b for b in find(frame, "push button", "Start")][0])
    # Four seconds of ringing: eight blinks, each of which must stay unspoken.
    run_loop(4)
    check(spoken == ["Time's Up !!!"], f"spoken while the egg timer rang: {spoken}")
    silence = [b for b in find(frame, "push button", "Stop") if showing(b)]
    check(len(silence) == 1, "no Stop button while the egg timer rings")
    if silence:
        press(silence[0])
    pyatspi.Registry.deregisterEventListener(showing_changed, "object:state-changed:showing")

    start([prog + "/klaxor", "Tea is ready[vbCrLf]Come down"], env)
    popup = wait_for(lambda: app_named("Klaxor"))
    if not popup:
        sys.exit("FAIL: the popup did not appear on the accessibility bus")
    alert = popup[0]
    check(alert.getRoleName() == "alert", f"the popup is a {alert.getRoleName()}")
    check(alert.name == "Tickwell Alarm !!!", f"popup named {alert.name!r}")
    texts = [o.name for o in walk(alert) if o.getRoleName() == "label"]
    check(any("Tea is ready" in t and "Come down" in t for t in texts), f"popup labels {texts}")
    focusable_named(alert, "popup")
    check(len(find(alert, "push button", "OK")) == 1, "the popup has no OK button")
finally:
    for p in reversed(procs):
        p.terminate()
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY

# A session bus of its own: the accessibility bus and the programs meet there.
dbus-run-session -- /usr/bin/python3 "$E2E_TMP/read_tree.py" "$prog" "$message" \
    || e2e_fail "the accessibility tree is not as a screen reader needs it"
echo "PASS"
