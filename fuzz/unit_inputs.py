#!/usr/bin/env python3
"""Writes generated starting inputs for the whole-unit target into DIR:
whole programs of the differential generator and units with long operator
chains and deep nesting, up to the target's 64 KB.

    unit_inputs.py DIR [COUNT]
"""
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, '..', 'tests', 'differential', 'generate.py')


def long_chain(r, terms):
    ops = ['+', '-', '*', '&', '|', '^', '<<', '>>', '&&', '||', '==', '<']
    text = 'a'
    for _ in range(terms):
        text += ' %s %s' % (r.choice(ops), r.choice(['a', 'b', 'c', str(r.randint(0, 9))]))
    return '#include "runtime.h"\nint a = 1, b = 2, c = 3;\nint main() { int v = %s;\n' \
           'printf("%%d\\n", v); return 0; }\n' % text


def deep_nesting(r, depth):
    parens = '(' * depth + 'a' + ''.join(' + %d)' % r.randint(0, 9) for _ in range(depth))
    blocks = ''.join('if (a > %d) { ' % i for i in range(depth)) + 'a++; ' + '} ' * depth
    # Calls nest shallowly: each level of f(f(...)) doubles today's compile time.
    calls = 'f(' * 8 + 'a' + ')' * 8
    return ('#include "runtime.h"\nint a = 1;\nint f(int x) { return x + 1; }\n'
            'struct S { struct T { struct U { int v; } u; } t; } s;\n'
            'int main() { int v = %s; %s v += %s; s.t.u.v = v; return s.t.u.v & 127; }\n'
            % (parens, blocks, calls))


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    os.makedirs(out, exist_ok=True)
    r = random.Random(46)
    for number in range(1, count + 1):
        program = subprocess.run([sys.executable, GENERATOR, str(number)], stdout=subprocess.PIPE,
                                 check=True).stdout
        with open(os.path.join(out, 'generated-%d.cpp' % number), 'wb') as f:
            f.write(program[:65536])
    for n, terms in enumerate([200, 2000, 8000]):
        with open(os.path.join(out, 'chain-%d.cpp' % n), 'w') as f:
            f.write(long_chain(r, terms)[:65536])
    for n, depth in enumerate([50, 150, 400]):
        with open(os.path.join(out, 'nesting-%d.cpp' % n), 'w') as f:
            f.write(deep_nesting(r, depth)[:65536])


if __name__ == '__main__':
    main()
