# The checks of the packaging trials (packaging/linux/test.sh, packaging/windows/trial.sh): each one says ok or
# FALHOU and the trial goes on; `failures` counts the failed ones for the trial's exit status.
# shellcheck shell=bash
failures=0
check() { # check DESCRIPTION COMMAND...: runs the command, reports ok or FALHOU
    local description=$1
    shift
    if "$@"; then
        echo "ok      $description"
    else
        echo "FALHOU  $description" >&2
        failures=$((failures + 1))
    fi
}
