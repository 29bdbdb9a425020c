# SPDX-License-Identifier: MIT
# tests/ttf/fontconfig_check.py CONVERT — fc-scan, as every desktop application finds its
# fonts, reads the TrueType font's family (--family, else the file's name), its character
# set (the codes of the character map), that it is monospaced, and whether it has colour
# layers (a font of one colour has none unless --colour).
import subprocess
import sys

import fixture

run = fixture.Run(sys.argv[1])
one = fixture.Run(sys.argv[1], one_colour=14)
failures = []
cases = [  # run, file, options, family, character set, colour
    (run, "Runica Test.ttf", [], "Runica Test", "20-5d", "True"),
    (run, "plain.ttf", ["--no-colour"], "plain", "20-5d", "False"),
    (one, "one.ttf", [], "one", "20-5d", "False"),
    (one, "one layer.ttf", ["--colour"], "one layer", "20-5d", "True"),
    (run, "named.ttf", ["--family", "Pixel Sans"], "Pixel Sans", "20-5d", "True"),
    (run, "latin1.ttf", ["--first", "160"], "latin1", "20 a1-dd", "True"),
    (run, "controls.ttf", ["--first", "0"], "controls", "20-3d", "True"),
]
for run, name, options, family, charset, colour in cases:
    run.export(name, *options)
    scan = subprocess.run(["timeout", "10", "fc-scan", "--format", "%{family}|%{charset}|%{spacing}|%{color}\\n",
                           run.path(name)], capture_output=True, text=True)
    fixture.check(failures, scan.returncode == 0 and scan.stderr == "",
                  f"{name}: fc-scan {scan.returncode} {scan.stderr}")
    want = f"{family}|{charset}|100|{colour}\n"
    fixture.check(failures, scan.stdout == want, f"{name}: fc-scan says {scan.stdout!r}, not {want!r}")
fixture.finish(failures, "fc-scan reads family, character set, spacing and colour")
