#!/usr/bin/env python3
"""Writes one random whole program for the differential tester.

    generate.py NUMBER [--avoid FEATURE,...]   the program on stdout

The same number always gives the same program. Every program is free of
undefined behaviour and keeps to the part of the dialect whose meaning is the
one of standard C++98, so that its output and exit status under `vorel run`
must equal those of the same source built with g++ -m32 -std=c++98 -O0.

How the generator stays inside that common part:
- Integers: every int variable holds at most VAR_BOUND in magnitude. Each
  expression carries the interval of its value; an operation whose interval
  could leave the int range is done in unsigned arithmetic and converted back
  (defined modulo 2^32 both ways), and assignments reduce their value with
  `% 10007`. Divisors are nonzero by construction, signed left shifts only
  shift values known to be small and non-negative.
- Narrow types: the dialect applies no integral promotion (two chars meet as
  char), so char, unsigned char and short operands are combined only where the
  result fits the narrow type; its value is then the one C++ computes in int.
- bool: a comparison, ! && and || give a bool that the dialect does not promote
  either (-(a < b) is true), so their results are cast to int before arithmetic.
- int and unsigned never meet without an explicit cast: the dialect balances
  mixed operands by its own conversion ranking.
- Doubles hold multiples of 1/8 of bounded magnitude, divided only by powers of
  two: every value is exact, so the FPU's precision cannot show.
- Signed zeros: the dialect rewrites 0.0 - x as -x and x + 0.0 as x, and its
  pool of floating constants keeps 0.0 and -0.0 as one constant (whichever came
  first), so a zero may differ from C++'s in its sign. Doubles are printed as
  whole eighths through an int, where a zero has no sign.
- Evaluation order: calls with side effects and increments only stand where
  C++ sequences them (statements, operands of && || and ?:), never twice in
  one operand, never in arguments.
- Objects: the dialect destroys bases and members in declaration order, so a
  destructor that prints belongs only to a class without bases and class
  members; the others add to a sum, where order does not show. Array
  elements are destroyed from the first in the dialect, from the last in C++:
  the elements of an array of printing objects all carry one number. A
  by-value parameter dies when its call returns in the dialect: what the call
  gives is printed by a later statement. Member
  initialiser lists are written in declaration order (the dialect constructs
  in the list's order). Class objects are never initialised with `=` (the
  dialect constructs then assigns) and copies that g++ may elide (temporaries,
  returned values) are made only of classes whose copies count into a balance
  of live objects, not into the output. A reference is never bound to a
  temporary (the dialect's temporary dies with its statement).
- Local classes are not generated: their member functions see no enclosing
  function's locals in the dialect, and in C++ refuse to.
"""
import random
import sys

INT_MIN, INT_MAX = -2 ** 31, 2 ** 31 - 1
VAR_BOUND = 12000          # |int variable| at any time
REDUCE = 10007             # assignments keep |value| < REDUCE
DRIFT_BUDGET = 1500        # increments a function may execute in all

# Constructs that an open issue names as faulty; --avoid leaves them out.
FEATURES = ['arith', 'narrow', 'double', 'control', 'arrays', 'pointers', 'functions',
            'recursion', 'references', 'chains', 'tracer', 'value_class', 'ctor_convert',
            'ctor_default', 'copy_ctor', 'class_conditional', 'inheritance',
            'multiple', 'virtual_base', 'templates', 'operators', 'conversion',
            'new_delete', 'static_locals']


class Expr:
    """An expression's text, type and bounds: [lo, hi] for integers, the
    largest magnitude for doubles."""
    def __init__(self, text, ty, lo=0, hi=0, mag=0.0):
        self.text, self.ty, self.lo, self.hi, self.mag = text, ty, lo, hi, mag


NARROW = {'char': (-128, 127), 'uchar': (0, 255), 'short': (-32768, 32767)}
CTYPE = {'int': 'int', 'unsigned': 'unsigned', 'double': 'double', 'char': 'char',
         'uchar': 'unsigned char', 'short': 'short'}
# Bounds of a variable of each type at any time.
VAR_RANGE = {'int': (-VAR_BOUND, VAR_BOUND), 'unsigned': (0, 2 ** 32 - 1),
             'char': (-64, 63), 'uchar': (0, 127), 'short': (-4096, 4095)}
DOUBLE_BOUND = 4096.0


class Gen:
    def __init__(self, number, avoid):
        self.r = random.Random(number)
        self.avoid = set(avoid)
        self.top = []            # top-level declarations
        self.tests = []          # names of the test functions main calls
        self.counter = 0
        self.pure_functions = []  # (name, arity with defaults, parameter count)
        self.in_call = False

    def on(self, feature):
        return feature not in self.avoid

    def fresh(self, prefix):
        self.counter += 1
        return '%s%d' % (prefix, self.counter)

    # ---- integer expressions -------------------------------------------------

    def const_int(self, lo=-200, hi=200):
        v = self.r.randint(lo, hi)
        return Expr(str(v) if v >= 0 else '(%d)' % v, 'int', v, v)

    def int_leaf(self, env):
        ints = [v for v, t in env.items() if t == 'int']
        narrow = [v for v, t in env.items() if t in NARROW]
        c = self.r.random()
        if ints and c < 0.55:
            v = self.r.choice(ints)
            return Expr(v, 'int', *VAR_RANGE['int'])
        if narrow and c < 0.65 and self.on('narrow'):
            v = self.r.choice(narrow)
            return Expr('(int)%s' % v, 'int', *VAR_RANGE[env[v]])
        if 'unsigned' in env.values() and c < 0.7:
            v = self.r.choice([v for v, t in env.items() if t == 'unsigned'])
            return Expr('(int)(%s %% %du)' % (v, REDUCE), 'int', 0, REDUCE - 1)
        if 'double' in env.values() and c < 0.75 and self.on('double'):
            v = self.r.choice([v for v, t in env.items() if t == 'double'])
            return Expr('(int)%s' % v, 'int', -int(DOUBLE_BOUND), int(DOUBLE_BOUND))
        if self.pure_functions and c < 0.82 and self.on('functions') and not self.in_call:
            return self.pure_call(env)
        return self.const_int()

    def pure_call(self, env):
        name, required, total = self.r.choice(self.pure_functions)
        n = self.r.randint(required, total)
        # Arguments hold no further calls: the nesting stays shallow.
        self.in_call = True
        args = [self.bounded(self.int_expr(env, 1), VAR_BOUND).text for _ in range(n)]
        self.in_call = False
        return Expr('%s(%s)' % (name, ', '.join(args)), 'int', -(REDUCE - 1), REDUCE - 1)

    def bounded(self, e, bound):
        """e itself when |e| <= bound, else e reduced to |value| < REDUCE."""
        if -bound <= e.lo and e.hi <= bound:
            return e
        return Expr('(%s %% %d)' % (e.text, REDUCE), 'int', -(REDUCE - 1), REDUCE - 1)

    def wrapped(self, a, op, b):
        return Expr('(int)((unsigned)%s %s (unsigned)%s)' % (a.text, op, b.text), 'int',
                    INT_MIN, INT_MAX)

    def int_expr(self, env, depth):
        if depth <= 0 or self.r.random() < 0.25:
            return self.int_leaf(env)
        k = self.r.random()
        a = self.int_expr(env, depth - 1)
        if k < 0.08:
            if a.lo == INT_MIN:
                a = self.bounded(a, VAR_BOUND)
            return Expr('(-%s)' % a.text, 'int', -a.hi, -a.lo)
        if k < 0.12:
            return Expr('(~%s)' % a.text, 'int', -a.hi - 1, -a.lo - 1)
        if k < 0.16:
            return Expr('(int)(!%s)' % a.text, 'int', 0, 1)
        b = self.int_expr(env, depth - 1)
        op = self.r.choice(['+', '-', '*', '/', '%', '&', '|', '^', '<<', '>>',
                            '<', '>', '<=', '>=', '==', '!=', '&&', '||', '?:'])
        if op in ('+', '-', '*'):
            corners = [eval('%d %s %d' % (x, op, y)) for x in (a.lo, a.hi) for y in (b.lo, b.hi)]
            lo, hi = min(corners), max(corners)
            if lo < INT_MIN or hi > INT_MAX:
                return self.wrapped(a, op, b)
            return Expr('(%s %s %s)' % (a.text, op, b.text), 'int', lo, hi)
        if op in ('/', '%'):
            d = self.r.randint(1, 40) * self.r.choice([1, -1])
            if self.r.random() < 0.5 and b.lo != INT_MIN:
                # A run-time divisor kept away from 0 and -1.
                bb = self.bounded(b, VAR_BOUND)
                text = '((%s %% 13) + 17)' % bb.text
                dlo, dhi = 5, 29
            else:
                text = str(d) if d > 0 else '(%d)' % d
                dlo = dhi = d
            if a.lo == INT_MIN and (dlo <= -1 <= dhi):
                a = self.bounded(a, VAR_BOUND)
            m = max(abs(a.lo), abs(a.hi))
            if op == '/':
                return Expr('(%s / %s)' % (a.text, text), 'int', -m, m)
            dm = max(abs(dlo), abs(dhi))
            return Expr('(%s %% %s)' % (a.text, text), 'int', -min(m, dm), min(m, dm))
        if op in ('&', '|', '^'):
            return Expr('(%s %s %s)' % (a.text, op, b.text), 'int', INT_MIN, INT_MAX)
        if op == '<<':
            n = self.r.randint(0, 12)
            if a.lo >= 0 and a.hi << n <= INT_MAX:
                return Expr('(%s << %d)' % (a.text, n), 'int', 0, a.hi << n)
            return Expr('(int)((unsigned)%s << %d)' % (a.text, n), 'int', INT_MIN, INT_MAX)
        if op == '>>':
            n = self.r.randint(0, 31)
            return Expr('(%s >> %d)' % (a.text, n), 'int', min(a.lo, 0) >> n if a.lo < 0 else 0,
                        max(a.hi, 0) >> n)
        if op == '?:':
            c = self.int_expr(env, depth - 1)
            return Expr('(%s ? %s : %s)' % (c.text, a.text, b.text), 'int',
                        min(a.lo, b.lo), max(a.hi, b.hi))
        # A comparison is a bool, and the dialect computes with bools as bools.
        return Expr('(int)(%s %s %s)' % (a.text, op, b.text), 'int', 0, 1)

    def unsigned_expr(self, env, depth):
        if depth <= 0 or self.r.random() < 0.3:
            us = [v for v, t in env.items() if t == 'unsigned']
            if us and self.r.random() < 0.6:
                return self.r.choice(us)
            if self.r.random() < 0.5:
                return '%du' % self.r.randint(0, 2 ** 32 - 1)
            return '(unsigned)%s' % self.int_expr(env, 1).text
        a, b = self.unsigned_expr(env, depth - 1), self.unsigned_expr(env, depth - 1)
        op = self.r.choice(['+', '-', '*', '/', '%', '&', '|', '^', '<<', '>>', '<', '>='])
        if op in ('/', '%'):
            return '(%s %s (%s %% 97u + 1u))' % (a, op, b)
        if op in ('<<', '>>'):
            return '(%s %s %d)' % (a, op, self.r.randint(0, 31))
        if op in ('<', '>='):
            return '(unsigned)(%s %s %s)' % (a, op, b)
        return '(%s %s %s)' % (a, op, b)

    def narrow_expr(self, env, ty):
        """An expression of narrow type ty whose value stays in the variable range
        of ty, without promotion in the dialect as in C++."""
        vs = [v for v, t in env.items() if t == ty]
        if len(vs) >= 2 and self.r.random() < 0.6:
            a, b = self.r.sample(vs, 2)
            op = self.r.choice(['+', '-', '&', '|', '^'] if ty != 'uchar' else ['+', '&', '|', '^'])
            if op in ('+', '-'):
                # The sum or difference fits the narrow type; halved it fits the range.
                return '(%s)((%s %s %s) / 2)' % (CTYPE[ty], a, op, b)
            return '(%s)(%s %s %s)' % (CTYPE[ty], a, op, b)
        e = self.bounded(self.int_expr(env, 2), VAR_BOUND).text
        lo, hi = VAR_RANGE[ty]
        if lo < 0:
            return '(%s)(%s %% %d)' % (CTYPE[ty], e, hi + 1)
        return '(%s)((%s %% %d) + %d)' % (CTYPE[ty], e, (hi + 1) // 2, (hi + 1) // 2)

    # ---- doubles: multiples of 1/8, exact ------------------------------------

    def double_expr(self, env, depth):
        """(text, magnitude bound); the value is a multiple of 1/8 when the text is
        a variable or a constant, and the expression returned is too."""
        ds = [v for v, t in env.items() if t == 'double']
        if depth <= 0 or self.r.random() < 0.3:
            if ds and self.r.random() < 0.6:
                return self.r.choice(ds), DOUBLE_BOUND
            if self.r.random() < 0.3:
                e = self.bounded(self.int_leaf(env), VAR_BOUND)
                return '(double)%s' % e.text, float(max(abs(e.lo), abs(e.hi)))
            v = self.r.randint(-800, 800) / 8.0
            return '(%r)' % v, abs(v)
        a, ma = self.double_expr(env, depth - 1)
        b, mb = self.double_expr(env, depth - 1)
        op = self.r.choice(['+', '-', '*', 'half', '<', '=='])
        if op == '*':
            # Keeps eighths exact: one factor is a whole number.
            k = self.r.randint(-6, 6)
            return '(%s * %d.0)' % (a, k), ma * abs(k)
        if op == 'half':
            # Rounded back to eighths through an int: exact, and the same in both.
            return '((double)(int)(%s * 4.0) / 8.0)' % a, ma / 2 + 1
        if op in ('<', '=='):
            return '(double)(%s %s %s)' % (a, op, b), 1.0
        if ma + mb > 2 ** 28:
            return a, ma
        return '(%s %s %s)' % (a, op, b), ma + mb

    def double_value(self, env):
        t, m = self.double_expr(env, 3)
        if m > DOUBLE_BOUND:
            return '((double)((int)(%s) %% 4000))' % t
        return t

    # ---- statements ----------------------------------------------------------

    def assign_value(self, env, ty, depth=3):
        if ty == 'int':
            e = self.int_expr(env, depth)
            if -REDUCE < e.lo and e.hi < REDUCE:
                return e.text
            return '%s %% %d' % (e.text, REDUCE)
        if ty == 'unsigned':
            return self.unsigned_expr(env, depth)
        if ty == 'double':
            return self.double_value(env)
        return self.narrow_expr(env, ty)

    def condition(self, env, state):
        """A condition; may hold increments and side-effect calls where && and ||
        sequence them."""
        parts = []
        for _ in range(self.r.randint(1, 3)):
            ints = [v for v, t in env.items() if t == 'int' and v not in state['readonly']]
            c = self.r.random()
            if ints and c < 0.25 and state['drift'] < DRIFT_BUDGET - 50:
                v = self.r.choice(ints)
                state['drift'] += state['mult']
                parts.append('(%s%s %s %d)' % (v, self.r.choice(['++', '--']),
                                               self.r.choice(['<', '>', '!=']),
                                               self.r.randint(-50, 50)))
            elif c < 0.35:
                parts.append('note(%d)' % self.r.randint(0, 9))
            else:
                e = self.int_expr(env, 2)
                parts.append('(%s %s %s)' % (e.text, self.r.choice(['<', '>', '==', '!=', '>=']),
                                             self.const_int().text))
        out = parts[0]
        for p in parts[1:]:
            out = '(%s %s %s)' % (out, self.r.choice(['&&', '||']), p)
        return out

    def print_stmt(self, env):
        v = self.r.choice(list(env))
        t = env[v]
        if t == 'unsigned':
            return 'printf("%s=%%u\\n", %s);' % (v, v)
        if t == 'double':
            # In eighths, as an int: a zero has no sign to print.
            return 'printf("%s=%%d/8\\n", (int)(%s * 8.0));' % (v, v)
        return 'printf("%s=%%d\\n", (int)%s);' % (v, v)

    def block(self, env, state, depth, n):
        lines = []
        local = dict(env)
        for _ in range(n):
            lines += self.statement(local, state, depth)
        return lines

    def statement(self, env, state, depth):
        r = self.r.random()
        writable = [v for v in env if v not in state['readonly']]
        ctl = self.on('control') and depth < 3
        if r < 0.12:
            ty = self.r.choice(['int', 'int', 'unsigned', 'double', 'char', 'uchar', 'short']
                               if self.on('narrow') else ['int', 'unsigned', 'double'])
            if ty == 'double' and not self.on('double'):
                ty = 'int'
            name = self.fresh('v')
            line = '%s %s = %s;' % (CTYPE[ty], name, self.assign_value(env, ty))
            env[name] = ty
            return [line]
        if r < 0.4 and writable:
            v = self.r.choice(writable)
            t = env[v]
            if t == 'int' and self.r.random() < 0.3:
                op = self.r.choice(['+=', '-=', '*=', '/=', '%=', '&=', '|=', '^=', '<<=', '>>='])
                if op in ('/=', '%='):
                    rhs = str(self.r.randint(1, 30))
                elif op in ('<<=', '>>='):
                    return ['%s %s %d;' % (v, '>>=', self.r.randint(0, 8))]
                else:
                    rhs = self.bounded(self.int_expr(env, 1), VAR_BOUND).text
                return ['%s %s %s;' % (v, op, rhs), '%s %%= %d;' % (v, REDUCE)]
            return ['%s = %s;' % (v, self.assign_value(env, t))]
        if r < 0.5:
            return [self.print_stmt(env)]
        if r < 0.58 and ctl:
            lines = ['if (%s) {' % self.condition(env, state)]
            lines += self.block(env, state, depth + 1, self.r.randint(1, 3))
            if self.r.random() < 0.5:
                lines += ['} else {'] + self.block(env, state, depth + 1, self.r.randint(1, 3))
            return lines + ['}']
        if r < 0.66 and ctl and state['mult'] < 40:
            k = self.r.randint(0, 6)
            i = self.fresh('i')
            saved = state['mult']
            state['mult'] *= max(k, 1)
            state['readonly'].add(i)
            env2 = dict(env)
            env2[i] = 'int'
            kind = self.r.random()
            body = self.block(env2, state, depth + 1, self.r.randint(1, 4))
            state['mult'] = saved
            state['readonly'].discard(i)
            if kind < 0.5:
                # Only a for loop gets a continue: the other loops count at their end.
                if self.r.random() < 0.3:
                    body.insert(self.r.randint(0, len(body)), 'if (%s == %d) %s;' % (
                        i, self.r.randint(0, 6), self.r.choice(['break', 'continue'])))
                return ['for (int %s = 0; %s < %d; %s++) {' % (i, i, k, i)] + body + ['}']
            if self.r.random() < 0.3:
                body.insert(self.r.randint(0, len(body)), 'if (%s == %d) break;' % (
                    i, self.r.randint(0, 6)))
            if kind < 0.8:
                return ['{', 'int %s = 0;' % i, 'while (%s < %d) {' % (i, k)] + body + \
                       ['%s++;' % i, '}', '}']
            return ['{', 'int %s = 0;' % i, 'do {'] + body + \
                   ['%s++;' % i, '} while (%s < %d);' % (i, k), '}']
        if r < 0.72 and ctl:
            e = self.bounded(self.int_expr(env, 2), VAR_BOUND)
            lines = ['switch (%s %% 4) {' % e.text]
            for case in self.r.sample([-3, -2, -1, 0, 1, 2, 3], self.r.randint(1, 4)):
                lines.append('case %d:' % case)
                lines += ['{'] + self.block(env, state, depth + 1, self.r.randint(0, 2)) + ['}']
                if self.r.random() < 0.7:
                    lines.append('break;')
            if self.r.random() < 0.5:
                lines += ['default:', '{'] + self.block(env, state, depth + 1, 1) + ['}']
            return lines + ['}']
        if r < 0.76 and ctl:
            label = self.fresh('L')
            return ['if (%s) goto %s;' % (self.condition(env, state), label), '{'] + \
                self.block(env, state, depth + 1, self.r.randint(1, 2)) + ['}', '%s: ;' % label]
        if r < 0.8 and ctl and state['mult'] < 40:
            label = self.fresh('B')
            g = self.fresh('g')
            k = self.r.randint(1, 4)
            saved = state['mult']
            state['mult'] *= k
            body = self.block(env, state, depth + 1, self.r.randint(1, 2))
            state['mult'] = saved
            return ['{', 'int %s = 0;' % g, '%s:' % label] + ['{'] + body + ['}'] + \
                ['if (++%s < %d) goto %s;' % (g, k, label), '}']
        if r < 0.86:
            return ['if (%s) note(%d);' % (self.condition(env, state), self.r.randint(10, 19))]
        return [self.print_stmt(env)]

    def scalar_test(self):
        name = self.fresh('scalar')
        env = {}
        state = {'drift': 0, 'mult': 1, 'readonly': set()}
        lines = []
        for ty in ['int', 'int', 'unsigned', 'double', 'char', 'short', 'uchar']:
            if (ty in NARROW and not self.on('narrow')) or (ty == 'double' and not self.on('double')):
                continue
            v = self.fresh('v')
            lines.append('%s %s = %s;' % (CTYPE[ty], v, self.assign_value(env, ty, 1) if env else
                                           str(self.r.randint(-100, 100))))
            env[v] = ty
        lines += self.block(env, state, 0, self.r.randint(6, 18))
        for v, t in env.items():
            lines.append(self.print_stmt({v: t}))
        self.emit_test(name, lines)

    def emit_test(self, name, body):
        self.top.append('void %s() {' % name)
        self.top += body
        self.top.append('}')
        self.tests.append(name)

    # ---- functions ------------------------------------------------------------

    def pure_function(self):
        name = self.fresh('h')
        n = self.r.randint(1, 3)
        params = ['p%d' % i for i in range(n)]
        required = n
        decl = ['int ' + p for p in params]
        if n > 1 and self.r.random() < 0.5:
            required = self.r.randint(1, n - 1)
            for i in range(required, n):
                decl[i] += ' = %d' % self.r.randint(-30, 30)
        env = {p: 'int' for p in params}
        e = self.int_expr(env, 3)
        body = 'return %s;' % (e.text if -REDUCE < e.lo and e.hi < REDUCE else
                               '%s %% %d' % (e.text, REDUCE))
        self.top.append('int %s(%s) { %s }' % (name, ', '.join(decl), body))
        self.pure_functions.append((name, required, n))

    def recursion_test(self):
        f = self.fresh('rec')
        a, b = self.r.randint(1, 9), self.r.randint(1, 9)
        self.top += ['int %s(int n, int acc) {' % f,
                     'if (n <= 0) return acc % 10007;',
                     'if (n %% 3 == 0) return %s(n - 1, acc * %d %% 10007) + 1;' % (f, a),
                     'return %s(n - 2, acc + %d) - n;' % (f, b), '}']
        t = self.fresh('rtest')
        self.emit_test(t, ['printf("%s %%d\\n", %s(%d, %d));' % (f, f, self.r.randint(0, 40),
                                                                  self.r.randint(-50, 50))])

    def array_test(self):
        name = self.fresh('arr')
        n = self.r.randint(2, 9)
        a, p = self.fresh('a'), self.fresh('p')
        lines = ['int %s[%d];' % (a, n),
                 'for (int i = 0; i < %d; i++) %s[i] = i * %d - %d;' % (n, a, self.r.randint(-9, 9),
                                                                     self.r.randint(0, 20))]
        g = self.fresh('ga')
        self.top.append('int %s[%d] = {%s};' % (g, n, ', '.join(str(self.r.randint(-99, 99))
                                                              for _ in range(n))))
        env = {'s': 'int'}
        lines.append('int s = 0;')
        for _ in range(self.r.randint(2, 8)):
            e = self.bounded(self.int_expr(env, 2), VAR_BOUND)
            idx = '((%s %% %d) + %d) %% %d' % (e.text, n, n, n)
            c = self.r.random()
            if c < 0.3:
                lines.append('s = (s + %s[%s] * 3) %% 10007;' % (a, idx))
            elif c < 0.5:
                lines.append('%s[%s] += %s[%d];' % (a, idx, g, self.r.randint(0, n - 1)))
            elif c < 0.7 and self.on('pointers'):
                k = self.r.randint(0, n - 1)
                lines += ['{', 'int* %s = %s + %d;' % (p, a, k),
                          '*%s = *%s + (int)(%s - %s) + %s[%d];' % (p, p, p, a, g, n - 1 - k),
                          's = (s + *(%s - %d)) %% 10007;' % (p, self.r.randint(0, k)), '}']
            elif self.on('pointers'):
                lines += ['{', 'int* q = &%s[%d];' % (a, self.r.randint(0, n - 1)),
                          'int** qq = &q;', '**qq ^= %d;' % self.r.randint(0, 255),
                          's = (s + (q > %s) + (q == &%s[0])) %% 10007;' % (a, a), '}']
            else:
                lines.append('s -= %s[%s];' % (g, idx))
        lines.append('for (int j = 0; j < %d; j++) printf("%%d ", %s[j]);' % (n, a))
        lines.append('printf("s=%d\\n", s);')
        self.emit_test(name, lines)

    def reference_test(self):
        f = self.fresh('bump')
        self.top += ['void %s(int& r, int* p, int k) { r = (r + k) %% 10007; *p = (*p * 3 - r) %% 10007; }' % f,
                     'int* pick%s(int* a, int* b, int c) { return c ? a : b; }' % f,
                     'int& self%s(int& a) { return a; }' % f]
        lines = ['int x = %d, y = %d;' % (self.r.randint(-99, 99), self.r.randint(-99, 99))]
        for _ in range(self.r.randint(1, 5)):
            c = self.r.random()
            if c < 0.4:
                lines.append('%s(%s, &%s, %d);' % (f, self.r.choice('xy'), self.r.choice('xy'),
                                                  self.r.randint(-50, 50)))
            elif c < 0.7:
                lines.append('*pick%s(&x, &y, %d) = %d;' % (f, self.r.randint(0, 1), self.r.randint(-500, 500)))
                lines.append('self%s(%s) -= %d;' % (f, self.r.choice('xy'), self.r.randint(0, 50)))
            else:
                lines += ['{', 'int& r = %s;' % self.r.choice('xy'), 'r += %d;' % self.r.randint(-9, 9),
                          'int* pr = &r;', '*pr *= 2;', '}']
        lines.append('printf("x=%d y=%d\\n", x, y);')
        self.emit_test(self.fresh('ref'), lines)

    def chain_test(self):
        """A long operator chain and a deeply parenthesised expression."""
        env = {'a': 'int', 'b': 'int', 'c': 'int'}
        lines = ['int a = %d, b = %d, c = %d;' % tuple(self.r.randint(-99, 99) for _ in range(3))]
        n = self.r.randint(20, 120)
        terms = [self.r.choice(['a', 'b', 'c', str(self.r.randint(0, 99))]) for _ in range(n)]
        ops = [self.r.choice(['+', '-', '^', '|', '&']) for _ in range(n - 1)]
        # Unsigned, so any length of + and - is defined.
        text = '(unsigned)' + terms[0]
        for o, t in zip(ops, terms[1:]):
            text += ' %s (unsigned)%s' % (o, t)
        lines.append('unsigned s = %s;' % text)
        d = self.r.randint(5, 40)
        deep = 'a'
        for i in range(d):
            deep = '(%s %s %s)' % (deep, self.r.choice(['+', '-', '^']), self.r.choice('bc'))
        lines.append('unsigned t = (unsigned)%s;' % deep.replace('(a', '((unsigned)a', 1))
        lines.append('int u = %s;' % ' && '.join('(%s %s %d)' % (self.r.choice('abc'),
                                                                  self.r.choice(['<', '>', '!=']),
                                                                  self.r.randint(-99, 99))
                                                  for _ in range(self.r.randint(2, 30))))
        lines.append('printf("chain %u %u %d\\n", s, t, u);')
        self.emit_test(self.fresh('chain'), lines)

    # ---- classes ----------------------------------------------------------------

    def tracer_test(self):
        """A leaf class whose constructors and destructor print: named locals,
        blocks, copies of lvalues, goto out of a block, arrays, new and delete."""
        c = self.fresh('T')
        self.top += ['struct %s {' % c, 'int id;',
                     '%s(int i) : id(i) { printf("+%s%%d\\n", id); }' % (c, c),
                     '~%s() { printf("-%s%%d\\n", id); }' % (c, c)]
        if self.on('ctor_default'):
            self.top.append('%s() : id(%d) { printf("+%s%%d\\n", id); }' % (c, self.r.randint(100, 199), c))
        if self.on('copy_ctor'):
            self.top.append('%s(const %s& o) : id(o.id + 1000) { printf("c%s%%d\\n", id); }' % (c, c, c))
        self.top.append('};')
        if self.on('copy_ctor'):
            self.top.append('int show%s(%s t) { return t.id; }' % (c, c))
        lines = []
        n = 0
        for _ in range(self.r.randint(2, 7)):
            n += 1
            k = self.r.random()
            if k < 0.3:
                lines.append('%s o%d(%d);' % (c, n, n))
            elif k < 0.45:
                lines += ['{', '%s q(%d);' % (c, n), '%s q2(%d);' % (c, n + 50), '}']
            elif k < 0.55 and self.on('copy_ctor') and any(l.startswith('%s o' % c) for l in lines):
                src = [l.split()[1].split('(')[0] for l in lines if l.startswith('%s o' % c)][-1]
                # The by-value parameter dies when the call ends in the dialect, at the
                # end of the full expression in C++: its value is printed afterwards.
                lines += ['%s o%d(%s);' % (c, n, src),
                          '{ int shown = show%s(%s); printf("%%d\\n", shown); }' % (c, src)]
            elif k < 0.65 and self.on('new_delete'):
                lines += ['{', '%s* p = new %s(%d);' % (c, c, n), 'printf("%%d\\n", p->id);',
                          'delete p;', '}']
            elif k < 0.75 and self.on('new_delete') and self.on('ctor_default'):
                m = self.r.randint(1, 4)
                lines += ['{', '%s* p = new %s[%d];' % (c, c, m),
                          'for (int i = 0; i < %d; i++) p[i].id = %d;' % (m, n), 'delete[] p;', '}']
            elif k < 0.85 and self.on('ctor_default'):
                m = self.r.randint(1, 3)
                lines += ['{', '%s arr[%d];' % (c, m),
                          'for (int i = 0; i < %d; i++) arr[i].id = %d;' % (m, n), '}']
            else:
                lab = self.fresh('out')
                lines += ['{', '%s g(%d);' % (c, n), 'if (g.id > 0) goto %s;' % lab,
                          'printf("not here\\n");', '}', '%s: ;' % lab]
        self.emit_test(self.fresh('trace'), lines)

    def value_class(self):
        """A class whose objects are values: constructors of other parameter
        types, defaults, operators and a conversion function; its lifetime only
        counts into live."""
        c = self.fresh('V')
        ctor_conv = self.on('ctor_convert')
        lines = ['struct %s {' % c, 'int a; int b;',
                 '%s(int x, int y%s) : a(x), b(y) { live++; }' % (c, ' = %d' % self.r.randint(1, 9)
                                                                  if self.on('ctor_default') else '')]
        if ctor_conv:
            lines.append('%s(double d) : a((int)(d * 2.0)), b(-1) { live++; }' % c)
        if self.on('copy_ctor'):
            lines.append('%s(const %s& o) : a(o.a), b(o.b) { live++; }' % (c, c))
        lines += ['~%s() { live--; }' % c,
                  'int sum() const { return (a * 3 + b) %% 10007; }']
        if self.on('operators'):
            lines += ['%s& operator+=(const %s& o) { a = (a + o.a) %% 10007; b = (b - o.b) %% 10007; return *this; }' % (c, c),
                      'bool operator<(const %s& o) const { return sum() < o.sum(); }' % c,
                      'int operator[](int i) const { return i ? b : a; }']
        if self.on('conversion'):
            lines.append('operator int() const { return a - b; }')
        lines.append('};')
        if self.on('operators'):
            lines.append('%s operator+(const %s& l, const %s& r) { %s t(l.a, r.b); t += r; return t; }'
                         % (c, c, c, c))
        lines.append('%s make%s(int k) { return %s(k, k + 1); }' % (c, c, c))
        self.top += lines
        return c

    def value_test(self):
        c = self.value_class()
        lines = ['int k = %d;' % self.r.randint(-20, 20), '%s x(%d, %d);' % (c, self.r.randint(-9, 9),
                                                                               self.r.randint(-9, 9)),
                 '%s y(k, 2);' % c]
        for _ in range(self.r.randint(2, 8)):
            q = self.r.random()
            if q < 0.12 and self.on('ctor_convert'):
                arg = self.r.choice(['k', '(char)k', '(short)k', '%d.5' % self.r.randint(-9, 9),
                                     '%dL' % self.r.randint(-9, 9)])
                lines.append('{ %s z(%s); printf("%%d\\n", z.sum()); }' % (c, arg))
            elif q < 0.24:
                lines.append('printf("%%d\\n", make%s(k + %d).sum());' % (c, self.r.randint(-5, 5)))
            elif q < 0.36 and self.on('ctor_default'):
                lines.append('{ %s z(k); printf("%%d %%d\\n", z.a, z.b); }' % c)
            elif q < 0.48 and self.on('operators'):
                lines += ['x += y;', 'printf("%%d %%d\\n", (x + y).sum(), (int)(x < y));',
                          'printf("%d\\n", x[1] - y[0]);']
            elif q < 0.6 and self.on('conversion'):
                lines.append('printf("%%d\\n", (int)x + %s(3, 4) * 2);' % c)
            elif q < 0.7 and self.on('class_conditional'):
                lines += ['{ %s w(k > 0 ? x : y); printf("%%d\\n", w.sum()); }' % c,
                          'printf("%%d\\n", (k < 3 ? x : %s(k, 1)).sum());' % c,
                          'x = k & 1 ? y : x;']
            elif q < 0.8 and self.on('new_delete'):
                lines += ['{ %s* p = new %s(k, %d); *p += x; printf("%%d\\n", p->sum()); delete p; }'
                          % (c, c, self.r.randint(0, 9))]
            elif q < 0.9:
                lines += ['{ %s& r = x; r.a = (r.a * 2 + k) %% 10007; const %s& cr = y; printf("%%d\\n", cr.sum()); }' % (c, c)]
            else:
                lines += ['x = make%s(k);' % c, 'y = x;', 'y.b = %d;' % self.r.randint(-9, 9)]
            lines.append('printf("live %d\\n", live);')
        lines.append('printf("%d %d\\n", x.sum(), y.sum());')
        self.emit_test(self.fresh('val'), lines)

    def hierarchy_test(self):
        """Bases with virtual functions, overriders, virtual destructors called
        through a base pointer, multiple and virtual inheritance."""
        base = self.fresh('B')
        self.top += ['struct %s {' % base, 'int x;',
                     '%s(int v) : x(v) { printf("+%s\\n"); }' % (base, base),
                     'virtual ~%s() { printf("-%s\\n"); }' % (base, base),
                     'virtual int f(int k) { return x + k; }',
                     'virtual int g() { return %d; }' % self.r.randint(0, 99),
                     'int h() { return f(1) * 10 + g(); }', '};']
        classes = [base]
        d = self.fresh('D')
        self.top += ['struct %s : %s {' % (d, base), 'int y;',
                     '%s(int v, int w) : %s(v), y(w) { printf("+%s\\n"); }' % (d, base, d),
                     '~%s() { printf("-%s\\n"); }' % (d, d),
                     'int f(int k) { return x * y - k; }', '};']
        classes.append(d)
        e = self.fresh('E')
        self.top += ['struct %s : %s {' % (e, d),
                     '%s(int v) : %s(v, v + 1) { printf("+%s\\n"); }' % (e, d, e),
                     '~%s() { printf("-%s\\n"); }' % (e, e),
                     'int g() { return %s + y; }' % ('%s::g()' % d if self.on('qualified') else 'x * 2'),
                     '};']
        lines = []
        lines.append('%s* p = new %s(%d);' % (base, e, self.r.randint(-9, 9)))
        lines.append('%s* q = new %s(%d, %d);' % (base, d, self.r.randint(-9, 9), self.r.randint(-9, 9)))
        lines.append('printf("%d %d %d %d\\n", p->h(), q->h(), p->f(2), q->g());')
        lines.append('{ %s e(%d); %s& r = e; printf("%%d\\n", r.h()); }' % (e, self.r.randint(0, 9), base))
        lines += ['delete q;', 'delete p;']
        if self.on('multiple'):
            m1, m2, m = self.fresh('M'), self.fresh('M'), self.fresh('MM')
            virt = 'virtual ' if self.on('virtual_base') and self.r.random() < 0.5 else ''
            top = self.fresh('Top')
            self.top += ['struct %s { int t; %s() : t(%d) {} virtual ~%s() { dsum += 1; } virtual int who() { return t; } };'
                         % (top, top, self.r.randint(0, 9), top),
                         'struct %s : %s%s { int u; %s() : u(%d) {} ~%s() { dsum += 10; } int who() { return u + t; } };'
                         % (m1, virt, top, m1, self.r.randint(0, 9), m1),
                         'struct %s : %s%s { int w; %s() : w(%d) {} ~%s() { dsum += 100; } virtual int two() { return w * 2; } };'
                         % (m2, virt, top, m2, self.r.randint(0, 9), m2),
                         'struct %s : %s, %s { int z; %s() : z(%d) {} ~%s() { dsum += 1000; } int two() { return z + w; }%s };'
                         % (m, m1, m2, m, self.r.randint(0, 9), m,
                            ' int who() { return z - u; }' if virt else '')]
            lines += ['{ %s mm; %s* a = &mm; %s* b = &mm; printf("%%d %%d %%d\\n", a->who(), b->two(), mm.z); }'
                      % (m, m1, m2),
                      '{ %s* b = new %s; printf("%%d\\n", b->two()); delete b; }' % (m2, m),
                      'printf("dsum %d\\n", dsum);']
        self.emit_test(self.fresh('hier'), lines)

    def template_test(self):
        f = self.fresh('tmax')
        box = self.fresh('Box')
        self.top += ['template<class T> T %s(T a, T b) { return a < b ? b : a; }' % f,
                     'template<class T, int N> struct %s {' % box, 'T items[N];',
                     'int size() const { return N; }',
                     'T total() const { T s = T(); for (int i = 0; i < N; i++) s = s + items[i]; return s; }',
                     'void fill(T v) { for (int i = 0; i < N; i++) items[i] = v; }', '};']
        n = self.r.randint(1, 6)
        lines = ['%s<int, %d> bi;' % (box, n), 'bi.fill(%d);' % self.r.randint(-50, 50),
                 'bi.items[0] = %d;' % self.r.randint(-50, 50),
                 'printf("%%d %%d\\n", bi.total(), bi.size());',
                 '%s<double, 2> bd;' % box, 'bd.fill(%r);' % (self.r.randint(-40, 40) / 4.0),
                 'printf("%%d\\n", (int)(bd.total() * 8.0));',
                 'printf("%%d %%d\\n", %s(%d, %d), (int)(%s(%r, %r) * 8.0));' % (
                     f, self.r.randint(-9, 9), self.r.randint(-9, 9), f,
                     self.r.randint(-9, 9) / 2.0, self.r.randint(-9, 9) / 2.0),
                 'printf("%%u\\n", %s<unsigned>(%du, %du));' % (f, self.r.randint(0, 99), self.r.randint(0, 99))]
        self.emit_test(self.fresh('tmpl'), lines)

    def static_test(self):
        f = self.fresh('st')
        self.top += ['int %s(int k) { static int calls = %d; static int acc; calls++; acc = (acc + k * calls) %% 10007; return acc; }'
                     % (f, self.r.randint(0, 9))]
        lines = ['for (int i = 0; i < %d; i++) printf("%%d\\n", %s(i));' % (self.r.randint(1, 5), f)]
        self.emit_test(self.fresh('stat'), lines)

    # ---- the whole program ------------------------------------------------------

    def program(self):
        head = ['#include "runtime.h"',
                'unsigned check = 0;', 'int live = 0;', 'int dsum = 0;',
                'int note(int k) { check = check * 31u + (unsigned)k; return k & 1; }']
        for _ in range(self.r.randint(0, 4)):
            self.pure_function()
        makers = [(self.scalar_test, 'arith', 4)]
        makers += [(self.array_test, 'arrays', 1), (self.recursion_test, 'recursion', 1),
                   (self.reference_test, 'references', 1), (self.chain_test, 'chains', 1),
                   (self.tracer_test, 'tracer', 1), (self.value_test, 'value_class', 1),
                   (self.hierarchy_test, 'inheritance', 1), (self.template_test, 'templates', 1),
                   (self.static_test, 'static_locals', 1)]
        makers = [(m, w) for m, f, w in makers if self.on(f)]
        for _ in range(self.r.randint(2, 6)):
            m = self.r.choices([m for m, _ in makers], [w for _, w in makers])[0]
            m()
        main = ['int main() {'] + ['%s();' % t for t in self.tests] + \
               ['printf("check %u live %d\\n", check, live);', 'return (int)(check % 100u);', '}']
        return '\n'.join(head + self.top + main) + '\n'


def main():
    number = int(sys.argv[1])
    avoid = []
    if len(sys.argv) > 3 and sys.argv[2] == '--avoid':
        avoid = [a for a in sys.argv[3].split(',') if a]
    sys.stdout.write(Gen(number, avoid).program())


if __name__ == '__main__':
    main()
