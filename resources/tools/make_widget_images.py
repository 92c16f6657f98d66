#!/usr/bin/env python3
"""Draws the style sheet's widget images as SVG (crisp at any device pixel ratio).

Check boxes and radio buttons in every state (checked, unchecked, indeterminate; at rest,
hovered, pressed, disabled), the combo-box arrow and the spin-box arrows (rest, hover,
focus, disabled). Run from the resources folder: python3 tools/make_widget_images.py
"""
import os

OUT = os.path.join("image", "widget")

BLUE = "#0F6EB4"
STATES = {
    # state: (frame, fill, mark)
    "": ("#6b6b78", "#242426", "#eeeeee"),
    "_hover": ("#8a8a99", "#333336", "#ffffff"),
    "_pressed": ("#0D619F", "#1b1c20", "#dddddd"),
    "_disabled": ("#3a3a40", "#181818", "#555555"),
}


def write(name, body, size=12):
    path = os.path.join(OUT, name + ".svg")
    with open(path, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                % (size, size, size, size))
        f.write(body)
        f.write("</svg>\n")


def checkboxes():
    for state, (frame, fill, mark) in STATES.items():
        checked_fill = "#555555" if state == "_disabled" else BLUE
        write("checkbox_unchecked" + state,
              '  <rect x="0.5" y="0.5" width="11" height="11" rx="2" fill="%s" stroke="%s"/>\n' % (fill, frame))
        write("checkbox_checked" + state,
              '  <rect x="0.5" y="0.5" width="11" height="11" rx="2" fill="%s" stroke="%s"/>\n'
              '  <polyline points="2.6,6.2 5,8.6 9.4,3.4" fill="none" stroke="%s" stroke-width="1.6"/>\n'
              % (checked_fill, checked_fill, mark))
        write("checkbox_indeterminate" + state,
              '  <rect x="0.5" y="0.5" width="11" height="11" rx="2" fill="%s" stroke="%s"/>\n'
              '  <rect x="3" y="5.2" width="6" height="1.6" fill="%s"/>\n' % (fill, frame, mark))


def radios():
    for state, (frame, fill, mark) in STATES.items():
        checked = "#555555" if state == "_disabled" else BLUE
        write("radio_unchecked" + state,
              '  <circle cx="6" cy="6" r="5.5" fill="%s" stroke="%s"/>\n' % (fill, frame))
        write("radio_checked" + state,
              '  <circle cx="6" cy="6" r="5.5" fill="%s" stroke="%s"/>\n'
              '  <circle cx="6" cy="6" r="2.4" fill="%s"/>\n' % (fill, checked, mark if state != "_disabled" else "#666"))


def arrows():
    colours = {"": "#9a9aa6", "_hover": "#dddddd", "_focus": "#222222", "_disabled": "#4a4a50"}
    for state, colour in colours.items():
        write("arrow_up" + state, '  <polygon points="1,7 5,3 9,7" fill="%s"/>\n' % colour, size=10)
        write("arrow_down" + state, '  <polygon points="1,3 5,7 9,3" fill="%s"/>\n' % colour, size=10)
    with open(os.path.join(OUT, "combo_arrow.svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="9" height="12" viewBox="0 0 9 12">\n'
                '  <polyline points="1,4.5 4.5,8 8,4.5" fill="none" stroke="#9a9aa6" stroke-width="1.4"/>\n'
                '</svg>\n')


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    checkboxes()
    radios()
    arrows()
