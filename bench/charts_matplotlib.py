#!/usr/bin/python3
"""The charts of saved CSV files drawn again by matplotlib, as SVG and PDF of 640 x 480
(px and pt): each series a line (or markers, when the program drew circles), a grid,
ticks with labels, the axis names and the title, in matplotlib's defaults otherwise.
Only for comparing file sizes (bench/charts_vs_matplotlib.sh).

Usage: charts_matplotlib.py OUT_DIR CSV...
"""
import csv
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def chart(path):
    series = {}
    names = {}
    title = x_name = y_name = ""
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            k = int(row["series"])
            series.setdefault(k, ([], []))
            series[k][0].append(float(row["x"]))
            series[k][1].append(float(row["y"]))
            names[k] = row.get("series_name", "")
            title, x_name, y_name = row["title"], row.get("x_name", ""), row.get("y_name", "")
    return title, x_name, y_name, series, names


def main():
    out = sys.argv[1]
    for path in sys.argv[2:]:
        title, x_name, y_name, series, names = chart(path)
        base = os.path.join(out, os.path.splitext(os.path.basename(path))[0])
        for ext, dpi in (("svg", 100), ("pdf", 72)):
            fig, ax = plt.subplots(figsize=(640 / dpi, 480 / dpi), dpi=dpi)
            for k, (xs, ys) in sorted(series.items()):
                ax.plot(xs, ys, label=names[k] or None)
            ax.grid(True, linestyle=":")
            ax.set_xlabel(x_name)
            ax.set_ylabel(y_name)
            ax.set_title(title)
            if len(series) > 1:
                ax.legend()
            fig.savefig(base + "." + ext, dpi=dpi)
            plt.close(fig)


if __name__ == "__main__":
    main()
