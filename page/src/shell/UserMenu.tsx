import { useEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from 'react';
import { LaptopIcon, MoonIcon, SunIcon, type LucideIcon } from 'lucide-react';
import type { UserProfile } from '../lib/types';
import { cn } from '../lib/utils';
import {
  applyTheme,
  readThemePreference,
  saveThemePreference,
  THEME_OPTIONS,
  watchSystemTheme,
  type ThemePreference,
} from '../theme';
import { userInitials } from './userInitials';

const THEME_ICONS: Record<ThemePreference, LucideIcon> = { light: SunIcon, dark: MoonIcon, system: LaptopIcon };

interface UserMenuProps {
  profile: UserProfile | null;
  balance: number | null;
  onSettings: () => void;
  onBilling: () => void;
  onHelp: () => void;
  onSignOut: () => void;
}

export function UserMenu({ profile, balance, onSettings, onBilling, onHelp, onSignOut }: UserMenuProps) {
  const [open, setOpen] = useState(false);
  const [avatarFailed, setAvatarFailed] = useState(false);
  const [theme, setTheme] = useState<ThemePreference>(readThemePreference);
  const root = useRef<HTMLDivElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    applyTheme(theme);
    if (theme !== 'system') return;
    return watchSystemTheme(() => applyTheme('system'));
  }, [theme]);

  useEffect(() => {
    if (!open) return;
    const onPointer = (e: PointerEvent) => {
      if (root.current && !root.current.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      // Focus inside the closing menu would fall to the page: give it back to the button.
      if (menu.current?.contains(document.activeElement)) trigger.current?.focus();
      setOpen(false);
    };
    window.addEventListener('pointerdown', onPointer);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('pointerdown', onPointer);
      window.removeEventListener('keydown', onKey);
    };
  }, [open]);

  // A menu takes the focus when it opens, so keyboard users land on its first item.
  useEffect(() => {
    if (open) menuItems(menu.current)[0]?.focus();
  }, [open]);

  const moveFocus = (e: ReactKeyboardEvent) => {
    const items = menuItems(menu.current);
    const at = items.indexOf(document.activeElement as HTMLElement);
    const next = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 }[e.key];
    if (next === undefined || items.length === 0) return;
    e.preventDefault();
    items[(next + items.length) % items.length].focus();
  };

  const choose = (then: () => void) => () => {
    setOpen(false);
    then();
  };
  const pickTheme = (value: ThemePreference) => {
    setTheme(value);
    saveThemePreference(value);
  };

  const name = profile?.name || profile?.email || 'Signed in';
  const avatarUrl = profile?.avatarUrl;

  return (
    <div className="user-menu" ref={root}>
      {open && (
        <div className="user-popover" role="menu" aria-label="Account" ref={menu} onKeyDown={moveFocus}>
          <button type="button" role="menuitem" onClick={choose(onSettings)}>
            Settings
          </button>
          <button type="button" role="menuitem" onClick={choose(onBilling)} className="flex items-center justify-between">
            <span>Billing</span>
            {balance !== null && (
              <span className="text-xs text-muted-foreground">
                {balance} {balance === 1 ? 'agent' : 'agents'}
              </span>
            )}
          </button>
          <button type="button" role="menuitem" onClick={choose(onHelp)}>
            Help
          </button>
          <div className="user-popover-divider" role="separator" />
          <div role="group" aria-label="Theme" className="px-2.5 py-1.5">
            <div className="mb-1.5 text-[11px] font-semibold tracking-wider text-muted-foreground uppercase">Theme</div>
            <div className="grid grid-cols-3 gap-1 rounded-md bg-muted p-0.5">
              {THEME_OPTIONS.map(({ value, label }) => {
                const Icon = THEME_ICONS[value];
                const checked = theme === value;
                return (
                  <button
                    key={value}
                    type="button"
                    role="menuitemradio"
                    aria-checked={checked}
                    onClick={() => pickTheme(value)}
                    className={cn(
                      'flex w-auto flex-col items-center gap-0.5 px-1 py-1.5 text-xs',
                      checked && 'bg-card font-semibold shadow-xs',
                    )}
                  >
                    <Icon className="size-4" aria-hidden="true" />
                    {label}
                  </button>
                );
              })}
            </div>
          </div>
          <div className="user-popover-divider" role="separator" />
          <button type="button" role="menuitem" className="danger" onClick={choose(onSignOut)}>
            Sign out
          </button>
        </div>
      )}
      <button
        ref={trigger}
        type="button"
        className="user-card"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
        title={profile?.email || undefined}
      >
        {avatarUrl && !avatarFailed ? (
          <img className="avatar" src={avatarUrl} alt="" referrerPolicy="no-referrer" onError={() => setAvatarFailed(true)} />
        ) : (
          <span className="avatar avatar-initials" aria-hidden="true">
            {userInitials(profile)}
          </span>
        )}
        <span className="user-name">{name}</span>
        <span className="user-caret" aria-hidden="true">
          ▾
        </span>
      </button>
    </div>
  );
}

function menuItems(menu: HTMLElement | null): HTMLElement[] {
  return menu ? [...menu.querySelectorAll<HTMLElement>('[role^=menuitem]')] : [];
}
