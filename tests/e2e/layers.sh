#!/usr/bin/env bash
# The house in layers: no file of src/ includes one of a higher layer or of the other folder of its
# own layer (files and screen, compiler and entry), and every folder of src/ has its place. The
# build's layer check programs (src/CMakeLists.txt) refuse such calls at link time as well. Layers from the ground up, as docs/layers.md gives them.
set -euo pipefail
src="$2/src"
python3 - "$src" <<'PY'
import os, re, sys
layers = [['platform'], ['text'], ['format'], ['support'], ['storage'], ['lists'], ['files', 'screen'],
          ['frames'], ['compiler', 'entry'], ['driver']]
rank = {d: i for i, ds in enumerate(layers) for d in ds}
include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')
src = sys.argv[1]
bad = []
for d in sorted(os.listdir(src)):
    if not os.path.isdir(os.path.join(src, d)):
        continue
    if d not in rank:
        bad.append('src/%s/ is in no layer' % d)
        continue
    for root, _, files in os.walk(os.path.join(src, d)):
        for f in sorted(files):
            p = os.path.join(root, f)
            for n, line in enumerate(open(p, errors='replace'), 1):
                m = include.match(line)
                if not m or m.group(1) not in rank:
                    continue
                if rank[m.group(1)] > rank[d]:
                    bad.append('%s:%d includes %s/, a higher layer' % (os.path.relpath(p, src), n, m.group(1)))
                elif rank[m.group(1)] == rank[d] and m.group(1) != d:
                    bad.append('%s:%d includes %s/, beside its own layer' % (os.path.relpath(p, src), n, m.group(1)))
for b in bad:
    print('FAIL:', b)
sys.exit(1 if bad else 0)
PY
