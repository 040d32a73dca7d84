#!/bin/sh
# Compiler launcher of kq_clean_runtime(): "kq-swap-compiler.sh COMPILER ORIGINAL ARGS..." runs
# COMPILER with ARGS in place of the build's own compiler.
compiler=$1
shift 2
exec "$compiler" "$@"
