#!/usr/bin/env python3
"""The differential tester: generated programs run with `vorel run` and, built
by g++ -m32 -std=c++98 -O0, natively; their output and exit status must agree.

    run.py --seconds S --first N --vorel PATH --work DIR [--jobs J] [--avoid F,...]
    run.py --reduce FILE --vorel PATH --work DIR      reduce one mismatching program

Programs get the numbers N, N+1, N+2, ... until S seconds have passed. A mismatch
prints its number, is reduced line by line to a small program that still
mismatches the same way, and is left in DIR as mismatch-FIRST.cpp (whole) and
mismatch-FIRST-reduced.cpp; the run then fails.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RUNTIME_DIR = os.path.join(HERE, '..', 'programs')   # runtime.h
GENERATOR = os.path.join(HERE, 'generate.py')

# Constructs left out because an open issue names their faults: feature -> issue.
# (The class-object faults of constructor arguments, defaults, copy
# constructors, class-valued conditionals and qualified members are mended:
# nothing is left out now.)
AVOIDED = {}


def sh(cmd, timeout, cwd=None):
    """(exit status or 'timeout', stdout bytes, stderr bytes)."""
    try:
        p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=timeout)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired as t:
        return 'timeout', t.stdout or b'', t.stderr or b''


def reference(path, work, tag):
    """g++'s result for the program: (status, stdout) or None when g++ refuses
    it or it does not end in time (not a valid test program)."""
    exe = os.path.join(work, tag + '.exe')
    st, _, _ = sh(['g++', '-m32', '-std=c++98', '-O0', '-Werror=return-type', '-I', RUNTIME_DIR, path, '-o', exe], 60)
    if st != 0:
        return None
    st, out, _ = sh([exe], 5)
    os.unlink(exe)
    if st == 'timeout' or (isinstance(st, int) and st < 0):
        return None
    return st, out


def vorel(path, vorel_path):
    """(status, stdout, the diagnostic codes vorel gave)."""
    st, out, err = sh([vorel_path, 'run', path, '-I', RUNTIME_DIR], 60)
    codes = tuple(sorted(set(re.findall(rb'error (\d+)', err))))
    return st, out, codes


def verdict(path, vorel_path, work, tag):
    """None when both agree (or g++ refuses the program), else a short kind of
    mismatch: 'diagnostic CODES', 'status', 'output'."""
    ref = reference(path, work, tag)
    if ref is None:
        return None
    st, out, codes = vorel(path, vorel_path)
    if codes:
        return 'diagnostic ' + ','.join(c.decode() for c in codes)
    if st == 'timeout':
        return 'timeout'
    if out != ref[1]:
        return 'output'
    if st != ref[0]:
        return 'status'
    return None


def generate(number, avoid):
    cmd = [sys.executable, GENERATOR, str(number)]
    if avoid:
        cmd += ['--avoid', ','.join(avoid)]
    return subprocess.run(cmd, stdout=subprocess.PIPE, check=True).stdout


def check_program(number, args, avoid):
    path = os.path.join(args.work, 'p%d.cpp' % number)
    with open(path, 'wb') as f:
        f.write(generate(number, avoid))
    kind = verdict(path, args.vorel, args.work, 'p%d' % number)
    if kind is None:
        os.unlink(path)
    return number, kind, path


def reduce(path, vorel_path, work, kind, deadline):
    """Removes chunks of lines while the program still mismatches as `kind`."""
    with open(path) as f:
        lines = f.read().split('\n')
    trial_path = path[:-4] + '-trial.cpp'

    def still(candidate):
        with open(trial_path, 'w') as f:
            f.write('\n'.join(candidate))
        return verdict(trial_path, vorel_path, work, 'trial') == kind

    # main's last statements stay: without its return the status would differ.
    keep = max(i for i, l in enumerate(lines) if 'return (int)(check' in l) if any(
        'return (int)(check' in l for l in lines) else len(lines)
    chunk = max(1, len(lines) // 2)
    while chunk >= 1 and time.time() < deadline:
        i = 0
        removed = False
        while i < len(lines) and time.time() < deadline:
            candidate = lines[:i] + lines[i + chunk:]
            if i + chunk <= keep and still(candidate):
                keep -= chunk
                lines = candidate
                removed = True
            else:
                i += chunk
        if not removed:
            chunk //= 2
    if os.path.exists(trial_path):
        os.unlink(trial_path)
    out = path[:-4] + '-reduced.cpp'
    with open(out, 'w') as f:
        f.write('\n'.join(lines))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--seconds', type=float, default=120)
    ap.add_argument('--first', type=int, default=1)
    ap.add_argument('--vorel', required=True)
    ap.add_argument('--work', required=True)
    ap.add_argument('--jobs', type=int, default=min(8, os.cpu_count() or 1))
    ap.add_argument('--avoid', default=None, help='features to leave out (default: those of open issues)')
    ap.add_argument('--reduce', default=None)
    ap.add_argument('--reduce-seconds', type=float, default=600)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    avoid = sorted(AVOIDED) if args.avoid is None else [a for a in args.avoid.split(',') if a]

    if args.reduce:
        kind = verdict(args.reduce, args.vorel, args.work, 'trial')
        if kind is None:
            print('the program does not mismatch')
            return 1
        print('%s: %s' % (kind, reduce(args.reduce, args.vorel, args.work, kind,
                                       time.time() + args.reduce_seconds)))
        return 0

    print('differential: numbers from %d for %g s, %d jobs, leaving out: %s'
          % (args.first, args.seconds, args.jobs, ', '.join(avoid) or 'nothing'), flush=True)
    end = time.time() + args.seconds
    passed, failures = 0, []
    next_number = args.first
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        running = set()
        while running or time.time() < end:
            while time.time() < end and len(running) < args.jobs:
                running.add(pool.submit(check_program, next_number, args, avoid))
                next_number += 1
            done, running = concurrent.futures.wait(running, return_when='FIRST_COMPLETED')
            for d in done:
                number, kind, path = d.result()
                if kind is None:
                    passed += 1
                else:
                    failures.append((number, kind, path))
                    print('MISMATCH number %d (%s): %s' % (number, kind, path), flush=True)
    for number, kind, path in failures[:3]:
        reduced = reduce(path, args.vorel, args.work, kind, time.time() + args.reduce_seconds / 3)
        print('number %d reduced: %s' % (number, reduced))
        with open(reduced) as f:
            print(f.read())
    print('differential: numbers %d to %d' % (args.first, next_number - 1))
    print('%d passed, %d failed' % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
