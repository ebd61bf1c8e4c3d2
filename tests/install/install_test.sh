#!/usr/bin/env bash
# Installs the build into a private prefix, builds the first example out of tree against it
# with the CMake package and with pkg-config, and runs both with a bare environment: each
# must find its catalogues in the installed data folder. A Win32 program built the same way
# runs on the installed desktop server.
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

echo "installed copy works with the CMake package and pkg-config"
