#!/usr/bin/env bash
# Installs the build into a private prefix, builds the first example out of tree against it
# with the CMake package and with pkg-config, and runs both with a bare environment: each
# must find its catalogues in the installed data folder. A Win32 program built the same way
# runs on the installed desktop server. Then the prefix is moved and every installed program
# starts from there with no library path set (each finds its libraries beside itself).
set -euo pipefail
build_dir=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null

cp -r "$source_dir/tests/install/consumer" "$work/consumer"
cp "$source_dir/examples/first_test.c" "$source_dir/examples/gui/order_form.c" "$work/consumer/"
cmake -S "$work/consumer" -B "$work/consumer-build" -G Ninja \
      -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer-build" >/dev/null

pc_dir=$(dirname "$(find "$work/prefix" -name tarquill.pc | head -n 1)")
# shellcheck disable=SC2046
cc -o "$work/first_test_pc" "$source_dir/examples/first_test.c" \
   $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs tarquill)

printf 'TEMPLATE Login user password\nLogin "guest" "pw"\n' > "$work/logins.cfg"
for program in "$work/consumer-build/first_test" "$work/first_test_pc"; do
    rm -f "$work/run.log"
    (cd "$work" && env -i PATH=/usr/bin:/bin "$program" /LOG=run.log /CONFIG=logins.cfg)
    grep -q "^Began program $program on " "$work/run.log"
    grep -q "^login guest with a password of 2 characters$" "$work/run.log"
    grep -q "^Program finished SUCCESSFULLY on " "$work/run.log"
done
# The desktop layer: the installed server and a Win32 program built against the installed
# header and libraries.
"$work/prefix/bin/w32desk" --socket "$work/desk.sock" &
desk=$!
trap 'kill $desk 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do [ -S "$work/desk.sock" ] && break; sleep 0.1; done
found=$(env -i PATH=/usr/bin:/bin W32_DESKTOP="$work/desk.sock" \
        "$work/consumer-build/hello_window" Hello from the package)
[ "$found" = 'found "Hello from the package"' ]

kill $desk 2>/dev/null || true
wait $desk 2>/dev/null || true
trap 'rm -rf "$work"' EXIT

# Every installed program starts from wherever its prefix ends up, with no library path in
# the environment: the prefix is moved first, so nothing may name it. Each row is a program,
# the invocation that prints its usage, the status that invocation ends with and a text of it.
mv "$work/prefix" "$work/moved"
starts=(
    "slavescan|/?|1|Usage: slavescan [Options]"
    "tqdird|--help|0|Keeps the directory of SAP advertisements"
    "tqkgen|--help|1|usage: tqkgen"
    "tqmsgc|--help|2|[--form master|bastor|zelvar] SOURCE OUTPUT"
    "tqsnap|--help|0|Usage: tqsnap"
    "ttyagent|/H|1|TTYAGENT /H"
    "ttyagent-run|--help|0|Runs the terminal agent on a pseudo-terminal"
    "w32ctl|--help|0|usage: w32ctl"
    "w32desk|--help|0|usage: w32desk"
)
for program in "$work/moved/bin/"*; do
    name=$(basename "$program")
    row=""
    for start in "${starts[@]}"; do
        [ "${start%%|*}" = "$name" ] && row=$start
    done
    if [ -z "$row" ]; then
        echo "installed program $name has no start check here" >&2
        exit 1
    fi
    IFS='|' read -r _ argument expected_status text <<<"$row"
    status=0
    output=$(cd "$work" && env -i PATH=/usr/bin:/bin "$program" "$argument" </dev/null 2>&1) ||
        status=$?
    if [ "$status" != "$expected_status" ] || [[ "$output" != *"$text"* ]]; then
        echo "installed $name $argument ended with status $status:" >&2
        echo "$output" >&2
        exit 1
    fi
done
# The libraries find each other in their own folder, and nothing installed names a folder
# by its absolute path.
for file in "$work/moved/bin/"* "$work/moved/lib/"*.so*; do
    if ldd "$file" | grep -q 'not found'; then
        echo "$file misses a library:" >&2
        ldd "$file" >&2
        exit 1
    fi
    for entry in $(readelf -d "$file" | sed -n 's/.*(R[UN]*PATH).*\[\(.*\)\]/\1/p' | tr ':' ' '); do
        if [[ "$entry" != '$ORIGIN'* ]]; then
            echo "$file searches $entry for libraries" >&2
            exit 1
        fi
    done
done

echo "installed copy works with the CMake package and pkg-config, and starts wherever it lies"
