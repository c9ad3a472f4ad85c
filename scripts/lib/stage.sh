# Runs one stage of a script: `stage "<name>" command args...`.
# When HALVORA_COST_LOG names a file, each stage appends a line to it:
#   <name><TAB><wall seconds><TAB><CPU seconds of the stage's processes>
# CPU time is the shell's reaped-children time (user + system) before and after, so it counts
# every process the stage waited for, compilers and test processes included.

stage_children_ticks() {
    # Fields 16 and 17 of /proc/<pid>/stat: cutime and cstime. The command name (field 2) can
    # hold spaces, so count from the closing parenthesis.
    local stat rest
    stat=$(</proc/$$/stat)
    rest=${stat##*) }
    read -r -a fields <<<"$rest"
    echo $((fields[13] + fields[14]))
}

stage() {
    local name=$1
    shift
    if [[ -z ${HALVORA_COST_LOG:-} ]]; then
        "$@"
        return
    fi
    local ticks_before wall_before ticks_after wall_after status=0
    ticks_before=$(stage_children_ticks)
    wall_before=$(date +%s.%N)
    "$@" || status=$?
    wall_after=$(date +%s.%N)
    ticks_after=$(stage_children_ticks)
    awk -v name="$name" -v wall=$((${wall_after/./} - ${wall_before/./})) \
        -v ticks=$((ticks_after - ticks_before)) -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%s\t%.1f\t%.1f\n", name, wall / 1e9, ticks / hz }' >>"$HALVORA_COST_LOG"
    return $status
}
