#!/usr/bin/python3
"""The real program read as a screen reader reads it: through AT-SPI, on an X display of its own.

Run inside `dbus-run-session` by Debian's own Python (pyatspi is Debian's package):
    dbus-run-session -- /usr/bin/python3 atspi_walk.py PROGRAM EXAMPLES_DIR

It starts Xvfb (-displayfd), the accessibility bus (at-spi-bus-launcher), openbox and the program
with Qt's accessibility on, in a folder holding the sample files; then it walks the tree (no
unnamed focusable object, the names and roles a reader needs), types as a user does (xdotool)
and checks what reaches the reader: the focus, the search counter carried by the focused pane's
description, the review's title, the report opening as a window with the focus in its table,
a card's link reached and followed from the keyboard. Prints each failure and exits 1 on any.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM, EXAMPLES = sys.argv[1], sys.argv[2]
WAIT = 20.0
failures = []
events = []
processes = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def start(argv, **kw):
    # A group of its own, ended whole: the bus launcher's daemons must not outlive the test (they
    # would hold the output that ctest waits on).
    kw.setdefault("stdout", subprocess.DEVNULL)
    kw.setdefault("stderr", subprocess.DEVNULL)
    p = subprocess.Popen(argv, start_new_session=True, **kw)
    processes.append(p)
    return p


def stop_all():
    for p in reversed(processes):
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        p.wait()


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def wait_for(predicate, seconds=WAIT):
    end = time.time() + seconds
    while time.time() < end:
        pump(0.05)
        found = predicate()
        if found:
            return found
    return None


def role(o):
    return o.getRoleName()


def named(o):
    return o.name or ""


def on_event(e):
    try:
        source_role, source_name = role(e.source), named(e.source)
        text = e.source.description if "description" in e.type else ""
    except Exception:  # the object went away
        source_role, source_name, text = "?", "?", ""
    events.append((e.type, source_role, source_name, text, e.detail1))


def event_seen(kind, source_role=None, name=None, text=None):
    """The first event of `kind` since the last clear whose source and text match."""
    for e in events:
        if not e[0].startswith(kind):
            continue
        if source_role and e[1] != source_role:
            continue
        if name is not None and e[2] != name:
            continue
        if text is not None and not text(e[3]):
            continue
        return e
    return None


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def children(o):
    return [o.getChildAtIndex(i) for i in range(o.childCount)]


def walk(o, visit, depth=0):
    visit(o, depth)
    # A table's cells are its content, named by it (an empty cell is empty): not walked.
    if role(o) == "table" or depth > 20:
        return
    for c in children(o):
        if c is not None:
            walk(c, visit, depth + 1)


def find(o, predicate):
    found = []
    walk(o, lambda x, d: found.append(x) if predicate(x) else None)
    return found


def find_one(root, what, predicate):
    found = find(root, predicate)
    check(len(found) == 1, "%s: found once (%d)" % (what, len(found)))
    return found[0] if found else None


def labelled_by(o):
    return [named(r.getTarget(i)) for r in o.getRelationSet()
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(r.getNTargets())]


def states(o):
    return o.getState()


def focused(root):
    hits = find(root, lambda x: states(x).contains(pyatspi.STATE_FOCUSED))
    return hits[-1] if hits else None


def setup():
    work = tempfile.mkdtemp(prefix="vantori-atspi-")
    shutil.copy(PROGRAM, os.path.join(work, "vantori"))
    for name in ("CCAM.TXT", "GYNECO.TXT"):
        shutil.copy(os.path.join(EXAMPLES, name), work)
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    os.environ["XDG_RUNTIME_DIR"] = runtime
    os.environ["HOME"] = work
    r, w = os.pipe()
    start(["Xvfb", "-displayfd", str(w), "-screen", "0", "1400x1000x24", "-nolisten", "tcp"],
          pass_fds=[w])
    os.close(w)
    display = b""
    while not display.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            sys.exit("Xvfb gave no display")
        display += chunk
    os.environ["DISPLAY"] = ":" + display.decode().strip()
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    start(["openbox"])
    # The accessibility bus first, then the client: no second bus started on demand.
    for _ in range(200):
        owned = subprocess.run(["dbus-send", "--session", "--print-reply",
                                "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                               capture_output=True, text=True).stdout
        if "boolean true" in owned:
            break
        time.sleep(0.05)
    global pyatspi, GLib
    import gi
    gi.require_version("Atspi", "2.0")
    import pyatspi
    from gi.repository import GLib
    for kind in ("object:property-change:accessible-description",
                 "object:property-change:accessible-name", "window:", "focus:",
                 "object:state-changed:focused"):
        pyatspi.Registry.registerEventListener(on_event, kind)
    env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    start([os.path.join(work, "vantori")], cwd=work, env=env)
    return work


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == "vantori":
            return a
    return None


def main_frame(app):
    for w in children(app):
        if w is not None and role(w) == "frame" and w.name.startswith("Vantori"):
            return w
    return None


def check_tree(frame):
    """Every focusable object named; the panes in their order; the decoration left out."""
    def visit(o, depth):
        st = states(o)
        if st.contains(pyatspi.STATE_FOCUSABLE) and not named(o).strip():
            failures.append("unnamed focusable object: %s" % role(o))
            print("FAIL  unnamed focusable %s (%s)" % (role(o), o.description), flush=True)
    walk(frame, visit)
    check(not any(f.startswith("unnamed") for f in failures), "no unnamed focusable object")

    unknown = find(frame, lambda x: role(x) == "unknown")
    check(not unknown, "no object of unknown role in the main window (%d)" % len(unknown))
    split = find_one(frame, "the split pane", lambda x: role(x) == "split pane")
    if split:
        check([named(c) for c in children(split)] ==
              ["Ancienne liste", "Nomenclature (nouveau fichier CCAM)"],
              "the split pane lists the old list, then the nomenclature: %s" %
              [named(c) for c in children(split)])
    field = find_one(frame, "the search field", lambda x: named(x) == "Rechercher")
    if field:
        check(role(field) == "text", "the search field is a text")
        check(labelled_by(field) == ["Rechercher:"],
              "the search field is labelled by « Rechercher: »")
    for name in ("Nomenclature (nouveau fichier CCAM)", "Ancienne liste"):
        pane = find_one(frame, name, lambda x, n=name: named(x) == n)
        if pane:
            check(role(pane) == "text" and "Text" in pyatspi.listInterfaces(pane),
                  "%s: a text with its text interface" % name)
    nomenclature = find(frame, lambda x: named(x) == "Nomenclature (nouveau fichier CCAM)")
    if nomenclature:
        check(states(nomenclature[0]).contains(pyatspi.STATE_READ_ONLY) and
              "EditableText" not in pyatspi.listInterfaces(nomenclature[0]),
              "the nomenclature is read-only, without an editable interface")
    bar = find_one(frame, "the status bar", lambda x: role(x) == "status bar")
    if bar:
        check(named(bar) == "Barre d'état", "the status bar is named")
        parts = [c for c in children(bar)]
        check(parts and all(c.description for c in parts),
              "each part of the status bar says what it is: %s" % [c.description for c in parts])
    for toolbar in find(frame, lambda x: role(x) == "tool bar"):
        check(named(toolbar) != "", "the tool bar is named")


def check_search(frame):
    """Enter in the search field: the focus on the nomenclature, the counter in its description."""
    field = find(frame, lambda x: named(x) == "Rechercher")[0]
    field.queryComponent().grabFocus()
    wait_for(lambda: states(field).contains(pyatspi.STATE_FOCUSED))
    events.clear()
    type_text("JKHD001")
    key("Return")
    counter = wait_for(lambda: event_seen(
        "object:property-change:accessible-description",
        name="Nomenclature (nouveau fichier CCAM)",
        text=lambda t: t.startswith("Occurrence 1 sur ") or t.startswith("Ligne 1 sur ")))
    check(counter is not None, "the first step's counter is announced on the nomenclature: %s"
          % (counter[3] if counter else [e for e in events if "description" in e[0]]))
    check(event_seen("focus:", "text", "Nomenclature (nouveau fichier CCAM)") is not None,
          "the focus lands on the nomenclature, by name")
    # Steps to the end of the text: « Fin du texte (…) ».
    end = None
    for _ in range(6):
        events.clear()
        key("Return")
        end = wait_for(lambda: event_seen(
            "object:property-change:accessible-description", text=lambda t: bool(t)), 5)
        if end and end[3].startswith("Fin du texte"):
            break
    check(end is not None and end[3].startswith("Fin du texte"),
          "the end of the text is announced: %s" % (end[3] if end else None))
    # A text found nowhere: « Aucune occurrence », on the control that has the focus.
    key("Escape")
    wait_for(lambda: states(field).contains(pyatspi.STATE_FOCUSED))
    events.clear()
    type_text("zzqqyy")
    key("Return")
    none = wait_for(lambda: event_seen("object:property-change:accessible-description",
                                       text=lambda t: t == "Aucune occurrence"))
    check(none is not None and none[2] == "Rechercher",
          "« Aucune occurrence » is announced on the focused search field: %s" % (none,))
    # The same again: announced again, though the text is the same.
    events.clear()
    key("Return")
    again = wait_for(lambda: event_seen("object:property-change:accessible-description",
                                        text=lambda t: t == "Aucune occurrence"), 5)
    check(again is not None, "the same result announced again on the next step")
    key("Escape")


def check_review(frame):
    """F8 in the old list reviews the caret's line; its title and count are announced."""
    old = find(frame, lambda x: named(x) == "Ancienne liste")[0]
    old.queryComponent().grabFocus()
    wait_for(lambda: states(old).contains(pyatspi.STATE_FOCUSED))
    # The caret on the first act's line of the list.
    text = old.queryText()
    whole = text.getText(0, -1)
    at = whole.find("JKQJ001")
    check(at >= 0, "the old list holds JKQJ001")
    text.setCaretOffset(at)
    events.clear()
    key("F8")
    said = wait_for(lambda: event_seen("object:property-change:accessible-description",
                                       text=lambda t: "JKQJ001" in t and " sur " in t))
    check(said is not None, "the review's title and count are announced: %s"
          % (said[3] if said else [e for e in events if "description" in e[0]]))
    title = event_seen("object:property-change:accessible-name", "frame")
    check(title is not None and "JKQJ001" in title[2],
          "the window's title change reaches the reader: %s" % (title,))
    key("ctrl+z")


def check_report(app, frame):
    """Ctrl+R: a frame named by its title, activated, the focus in its table; Escape closes."""
    events.clear()
    key("ctrl+r")
    activated = wait_for(lambda: event_seen("window:activate",
                                            name="Comparaison de l'ancienne liste"))
    check(activated is not None and activated[1] == "frame",
          "the report opens as a window (frame) the reader is told of: %s" % (activated,))
    report = [w for w in children(app) if w is not None and
              named(w) == "Comparaison de l'ancienne liste"]
    if check(len(report) == 1, "the report is a top-level window of the program"):
        check(role(report[0]) == "frame", "the report's role is frame: %s" % role(report[0]))
        inside = wait_for(lambda: focused(report[0]))
        check(inside is not None and role(inside) in ("table", "table cell"),
              "the focus is in the report's table: %s" % (role(inside) if inside else None))
        table = find(report[0], lambda x: role(x) == "table")
        check(len(table) == 1 and named(table[0]) == "Lignes du rapport", "the table is named")
        if table:
            t = table[0].queryTable()
            check(t.nColumns > 10 and t.getColumnDescription(0) == "Code",
                  "the table's columns have headers (Code…)")
        combo = find(report[0], lambda x: role(x) == "combo box")
        check(len(combo) == 1 and labelled_by(combo[0]) == ["État :"],
              "the state filter is labelled by « État : »")
        for name in ("Filtre par code ou libellé", "Effacer le filtre"):
            check(len(find(report[0], lambda x, n=name: named(x) == n)) == 1,
                  "the report's « %s » is named" % name)
        events.clear()
        key("ctrl+t")
        sort = wait_for(lambda: event_seen("object:property-change:accessible-description",
                                           text=lambda t: t.startswith("Trié par")))
        check(sort is not None, "the sort from the keyboard is announced: %s" % (sort,))
        check_tree_names(report[0])
    events.clear()
    key("Escape")
    back = wait_for(lambda: event_seen("window:deactivate",
                                       name="Comparaison de l'ancienne liste") or
                    event_seen("window:activate", name=named(frame)))
    check(back is not None, "closing the report gives a window event: %s" % (back,))


def check_tree_names(window):
    unnamed = find(window, lambda x: states(x).contains(pyatspi.STATE_FOCUSABLE) and
                   states(x).contains(pyatspi.STATE_SHOWING) and not named(x).strip())
    check(not unnamed, "the report has no unnamed focusable object: %s"
          % [role(u) for u in unnamed])


def check_results(frame):
    """Ctrl+L puts the keyboard in the result list, named « Liste des résultats »; F7 hides it."""
    events.clear()
    key("ctrl+l")
    listed = wait_for(lambda: [x for x in find(frame, lambda x: named(x) == "Liste des résultats")
                               if states(x).contains(pyatspi.STATE_SHOWING)])
    if not check(bool(listed), "Ctrl+L shows the result list, named « Liste des résultats »"):
        return
    check(role(listed[0]) == "table", "the result list is a table: %s" % role(listed[0]))
    inside = wait_for(lambda: event_seen("focus:", name="Liste des résultats") or
                      (states(listed[0]).contains(pyatspi.STATE_FOCUSED) and ("", "")))
    check(inside is not None, "the focus is in the result list: %s" % (inside,))
    unnamed = find(frame, lambda x: states(x).contains(pyatspi.STATE_FOCUSABLE) and
                   states(x).contains(pyatspi.STATE_SHOWING) and not named(x).strip())
    check(not unnamed, "with the result list shown, no unnamed focusable object: %s"
          % [role(u) for u in unnamed])
    key("F7")
    check(wait_for(lambda: not states(listed[0]).contains(pyatspi.STATE_SHOWING), 10)
          is not None, "F7 hides the result list")


def check_pane_sizes(frame):
    """A drag of the bar between the panes, then Ctrl+0: the old list's first height again."""
    old = find(frame, lambda x: named(x) == "Ancienne liste")[0]
    extents = old.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    first = extents.height
    x, bar = extents.x + extents.width // 2, extents.y + extents.height + 5
    subprocess.run(["xdotool", "mousemove", str(x), str(bar), "mousedown", "1",
                    "mousemove", str(x), str(bar + 60), "mousemove", str(x), str(bar + 120),
                    "mouseup", "1"], check=True)
    dragged = wait_for(lambda: old.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height
                       if old.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height != first
                       else None, 5)
    check(dragged is not None, "the bar dragged: the old list %s px high, was %d" % (dragged, first))
    key("ctrl+0")
    back = wait_for(lambda: old.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height
                    == first, 5)
    check(back is not None, "Ctrl+0 gives the old list its first height back (%d px)" % first)


def check_card(frame):
    """F6 shows the card: read-only text; Ctrl+Tab reaches a link, Enter follows it."""
    pane = find(frame, lambda x: named(x) == "Nomenclature (nouveau fichier CCAM)")[0]
    field = find(frame, lambda x: named(x) == "Rechercher")[0]
    field.queryComponent().grabFocus()
    wait_for(lambda: states(field).contains(pyatspi.STATE_FOCUSED))
    key("ctrl+a")
    type_text("JKQX015")  # an act whose notes cite other codes
    key("Return")
    wait_for(lambda: states(pane).contains(pyatspi.STATE_FOCUSED))
    key("F6")
    card = wait_for(lambda: [x for x in find(frame, lambda x: named(x) == "Fiche de l'acte")
                             if role(x) == "text"])
    if not check(bool(card), "the card is a text named « Fiche de l'acte »"):
        return
    card = card[0]
    check(states(card).contains(pyatspi.STATE_READ_ONLY) and
          not states(card).contains(pyatspi.STATE_EDITABLE) and
          "EditableText" not in pyatspi.listInterfaces(card),
          "the card is read-only text without an editable interface: %s"
          % pyatspi.listInterfaces(card))
    text = card.queryText()
    check("JKQX015" in text.getText(0, -1), "the card reads the card where JKQX015 is found")
    key("Tab")  # from the pane to the card, in the tab order
    if not check(wait_for(lambda: states(card).contains(pyatspi.STATE_FOCUSED)) is not None,
                 "Tab from the nomenclature reaches the card"):
        return
    events.clear()
    key("ctrl+Tab")
    link = wait_for(lambda: event_seen("object:property-change:accessible-description",
                                       name="Fiche de l'acte",
                                       text=lambda t: t.startswith("Lien ")))
    if not check(link is not None, "Ctrl+Tab reaches a link, its code read out: %s" % (link,)):
        return
    code = link[3].split()[1].rstrip(",")
    selected = text.getSelection(0)
    check(text.getText(selected[0], selected[1]) == code,
          "the link's text is selected in the card (%s)" % code)
    events.clear()
    key("Return")
    followed = wait_for(lambda: event_seen("object:property-change:accessible-description",
                                           name="Nomenclature (nouveau fichier CCAM)",
                                           text=lambda t: " sur " in t))
    check(followed is not None, "Enter follows the link: the search's count is announced")
    check(field.queryText().getText(0, -1) == code,
          "the followed code is in the search field: %s" % field.queryText().getText(0, -1))
    check(text.getText(0, -1).startswith(code), "the card now shows %s" % code)
    key("Tab")
    wait_for(lambda: states(card).contains(pyatspi.STATE_FOCUSED))
    key("ctrl+Tab")  # on a link: Tab still leaves the card
    pump(0.3)
    events.clear()
    key("Tab")
    left = wait_for(lambda: event_seen("focus:"))
    check(left is not None and left[2] == "Ancienne liste",
          "Tab leaves the card for the old list: %s" % (left,))


def main():
    work = setup()
    try:
        app = wait_for(application, 60)
        if not check(app is not None, "the program is on the accessibility bus"):
            return 1
        frame = wait_for(lambda: main_frame(app), 30)
        if not check(frame is not None, "the main window is a frame"):
            return 1
        wait_for(lambda: find(frame, lambda x: named(x) == "Rechercher"), 30)
        # The keys go where the window manager gives the focus: to the main window, whether or
        # not the window manager was up when it was mapped.
        wait_for(lambda: subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vantori",
             "windowactivate", "--sync"], timeout=30, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0, 30)
        check(wait_for(lambda: states(frame).contains(pyatspi.STATE_ACTIVE), 30) is not None,
              "the main window is active")
        check_tree(frame)
        check_search(frame)
        check_review(frame)
        check_report(app, frame)
        check_results(frame)
        check_pane_sizes(frame)
        check_card(frame)
    finally:
        stop_all()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    print("all accessibility checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
