# bash completion of rx240ctl: commands, what set and pointer change, function, key, media, Windows and
# macro names, as rx240ctl itself lists them, and files where a command takes one.

_rx240ctl_words() {
    # Key names hold quotes, spaces and "*": they are matched as plain text and handed back
    # quoted for the command line.
    local dir=() list=() word typed="${cur//\\/}"
    [ -n "$_rx240ctl_dir" ] && dir=(--data-dir "$_rx240ctl_dir")
    mapfile -t list < <(rx240ctl "${dir[@]}" complete "$1" 2>/dev/null)
    COMPREPLY=()
    for word in "${list[@]}"; do
        [[ "$word" == "$typed"* ]] && COMPREPLY+=("$(printf '%q' "$word")")
    done
}

_rx240ctl() {
    local cur prev words cword
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_CWORD:+${COMP_WORDS[COMP_CWORD-1]}}"
    local i command="" set_what="" function="" _rx240ctl_dir="" after=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
            --data-dir|--dir) _rx240ctl_dir="${COMP_WORDS[i+1]}"; ((i++)) ;;
            -*) ;;
            *)
                if [ -z "$command" ]; then command="${COMP_WORDS[i]}"; continue; fi
                after=$((after + 1))
                if [ "$command" = set ] && [ -z "$set_what" ]; then set_what="${COMP_WORDS[i]}"
                elif [ "$set_what" = button ] && [ -z "$function" ] && [[ ! "${COMP_WORDS[i]}" =~ ^[0-9]+$ ]]; then
                    function="${COMP_WORDS[i]}"
                fi ;;
        esac
    done
    case "$prev" in
        --data-dir|--dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --mode) COMPREPLY=($(compgen -W "A B" -- "$cur")); return ;;
        --repeat) _rx240ctl_words repeat; return ;;
    esac
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "--data-dir --virtual-mouse --trace --force --json --apply --mode --speed --times --repeat --level --sensor --count --help --version" -- "$cur"))
        return
    fi
    if [ -z "$command" ]; then _rx240ctl_words commands; return; fi
    case "$command" in
        export|import) [ "$after" = 0 ] && COMPREPLY=($(compgen -f -- "$cur")); return ;;
        macro)
            # macro WHAT [NAME [N|FILE]]
            case "$after" in
                0) _rx240ctl_words macro-commands ;;
                1) [ "$prev" != list ] && [ "$prev" != new ] && _rx240ctl_words macros ;;
                2) [ "${COMP_WORDS[COMP_CWORD-2]}" = import ] && COMPREPLY=($(compgen -f -- "$cur")) ;;
            esac
            return ;;
        profile)
            # profile list | save NAME | switch NAME | rename OLD NEW | delete NAME
            case "$after" in
                0) _rx240ctl_words profile-commands ;;
                1) case "$prev" in switch|rename|delete|apps) _rx240ctl_words profiles ;; esac ;;
            esac
            return ;;
        pointer)
            # pointer show | pointer set WHAT VALUE
            case "$after" in
                0) COMPREPLY=($(compgen -W "show set" -- "$cur")) ;;
                1) [ "$prev" = set ] && COMPREPLY=($(compgen -W "speed double-click precision" -- "$cur")) ;;
                2) case "$prev" in
                       precision) COMPREPLY=($(compgen -W "on off" -- "$cur")) ;;
                       speed|double-click) COMPREPLY=($(compgen -W "$(echo {1..11})" -- "$cur")) ;;
                   esac ;;
            esac
            return ;;
    esac
    [ "$command" = set ] || return
    if [ -z "$set_what" ]; then _rx240ctl_words set; return; fi
    case "$set_what" in
        button)
            [ "$prev" = button ] && { COMPREPLY=($(compgen -W "1 2 3 4 5 6 7" -- "$cur")); return; }
            case "$function" in
                "") _rx240ctl_words functions ;;
                single-key|fire-key) _rx240ctl_words keys ;;
                combo-key)
                    _rx240ctl_words modifiers
                    local modifiers=("${COMPREPLY[@]}")
                    _rx240ctl_words keys
                    COMPREPLY+=("${modifiers[@]}") ;;
                media) _rx240ctl_words media ;;
                windows) _rx240ctl_words windows ;;
                macro) _rx240ctl_words macros ;;
                dpi) _rx240ctl_words dpi-kinds ;;
            esac ;;
        lighting) [ "$prev" = lighting ] && _rx240ctl_words effects ;;
        report-rate) COMPREPLY=($(compgen -W "125 250 500 1000" -- "$cur")) ;;
    esac
}

complete -F _rx240ctl rx240ctl
