#!/usr/bin/env bash
# The layer check on a copy of the sources with one include planted at a time:
# each upward include fails the check, which names its file and line; the
# allowed reaches still pass.
set -euo pipefail
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$source_root/scripts/check-layers.sh"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
for d in core preprocessor parser codegen output debugger api host tools; do
  cp -r "$source_root/$d" "$copy/$d"
done

bash "$check" "$copy" >/dev/null || { echo "the copy of the sources fails the check"; exit 1; }

# planted into | included | pass or fail
cases=(
  "core/type_queries.cpp|parser/expressions/expression_services.h|fail"
  "core/diagnostics.cpp|preprocessor/token_stream.h|fail"
  "core/symbol_record.h|host/runtime_names.h|fail"
  "preprocessor/conditionals.cpp|parser/expressions/expression_parser.h|fail"
  "parser/statements/on_demand_compilation.cpp|codegen/assembler.h|fail"
  "codegen/statement_code.cpp|output/compile_driver.h|fail"
  "output/compile_driver.cpp|debugger/debug_tables.h|fail"
  "debugger/debug_info_loader.cpp|api/floating_state.h|fail"
  "parser/declarations/namespaces.cpp|tools/missing.h|fail"
  "host/host_runtime.cpp|core/compile_state.h|fail"
  "tools/vorel_main.cpp|output/compile_driver.h|fail"
  "preprocessor/conditionals.cpp|parser/expressions/expression_services.h|pass"
  "codegen/statement_code.cpp|parser/expressions/operator_application.h|pass"
  "output/compile_driver.cpp|debugger/debugger_services.h|pass"
  "core/type_queries.cpp|api/vorel.h|pass"
  "host/host_runtime.cpp|api/vorel.h|pass"
)
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file included expected <<<"$entry"
  planted="$copy/$file"
  [[ -f "$planted" ]] || { echo "no file $file to plant into"; failed=1; continue; }
  cp "$planted" "$planted.kept"
  echo "#include \"$included\"" >>"$planted"
  line=$(wc -l <"$planted")
  if output=$(bash "$check" "$copy" 2>&1); then outcome=pass; else outcome=fail; fi
  mv "$planted.kept" "$planted"
  if [[ "$outcome" != "$expected" ]]; then
    echo "$file including $included: the check should $expected, it did $outcome"
    echo "$output"
    failed=1
  elif [[ "$expected" == fail && "$output" != *"$file:$line: includes \"$included\""* ]]; then
    echo "$file including $included: the check failed without naming $file:$line"
    echo "$output"
    failed=1
  fi
done
exit "$failed"
