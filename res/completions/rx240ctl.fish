# fish completion of rx240ctl: the words come from rx240ctl itself.

function __rx240ctl_args
    commandline -opc | string match -v -- '-*' | tail -n +2
end

function __rx240ctl_at
    set -l args (__rx240ctl_args)
    test (count $args) -eq $argv[1]
end

complete -c rx240ctl -f
complete -c rx240ctl -l data-dir -r -a '(__fish_complete_directories)'
complete -c rx240ctl -l virtual-mouse -l trace -l force -l json -l apply -l help -l version
complete -c rx240ctl -l mode -x -a 'A B'
complete -c rx240ctl -l repeat -x -a '(rx240ctl complete repeat 2>/dev/null)'
complete -c rx240ctl -n '__fish_seen_subcommand_from listen' -l count -x -d 'notices, then it ends'
complete -c rx240ctl -n '__rx240ctl_at 0' -a '(rx240ctl complete commands 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 1; and __fish_seen_subcommand_from set' -a '(rx240ctl complete set 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 3; and __fish_seen_subcommand_from button' -a '(rx240ctl complete functions 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 4; and __fish_seen_subcommand_from single-key fire-key combo-key' -a '(rx240ctl complete keys 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 4; and __fish_seen_subcommand_from media' -a '(rx240ctl complete media 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 4; and __fish_seen_subcommand_from windows' -a '(rx240ctl complete windows 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 4; and __fish_seen_subcommand_from macro' -a '(rx240ctl complete macros 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 2; and __fish_seen_subcommand_from lighting' -a '(rx240ctl complete effects 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 1; and __fish_seen_subcommand_from macro' -a '(rx240ctl complete macro-commands 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 2; and __fish_seen_subcommand_from show delete loop import' -a '(rx240ctl complete macros 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 1; and __fish_seen_subcommand_from export import' -F
complete -c rx240ctl -n '__rx240ctl_at 3; and __fish_seen_subcommand_from import' -F
complete -c rx240ctl -n '__rx240ctl_at 1; and __fish_seen_subcommand_from profile' -a '(rx240ctl complete profile-commands 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 2; and __fish_seen_subcommand_from profile; and __fish_seen_subcommand_from switch rename delete apps' -a '(rx240ctl complete profiles 2>/dev/null)'
complete -c rx240ctl -n '__rx240ctl_at 1; and __fish_seen_subcommand_from pointer' -a 'show set'
complete -c rx240ctl -n '__rx240ctl_at 2; and __fish_seen_subcommand_from pointer; and __fish_seen_subcommand_from set' -a 'speed double-click precision'
complete -c rx240ctl -n '__rx240ctl_at 3; and __fish_seen_subcommand_from pointer; and __fish_seen_subcommand_from precision' -a 'on off'
complete -c rx240ctl -n '__rx240ctl_at 3; and __fish_seen_subcommand_from pointer; and __fish_seen_subcommand_from speed double-click' -a '1 2 3 4 5 6 7 8 9 10 11'
