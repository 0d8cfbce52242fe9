import { useSyncExternalStore, type CSSProperties } from 'react';
import { Toaster as Sonner, toast, type ToasterProps } from 'sonner';

// Follows the root element's data-theme, which the user menu changes at run time.
function subscribeToTheme(onChange: () => void): () => void {
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
  return () => observer.disconnect();
}
const currentTheme = () => (document.documentElement.getAttribute('data-theme') === 'dark' ? 'dark' : 'light');

/** The frame's toast host: bottom right, rich colours, in the page's look. */
export function Toaster(props: ToasterProps) {
  const theme = useSyncExternalStore(subscribeToTheme, currentTheme);
  return (
    <Sonner
      theme={theme}
      position="bottom-right"
      richColors
      className="toaster group"
      // A failure's text can be a long path or JSON: it wraps inside the toast.
      toastOptions={{ classNames: { title: 'wrap-anywhere', description: 'wrap-anywhere' } }}
      style={
        {
          '--normal-bg': 'var(--color-popover)',
          '--normal-text': 'var(--color-popover-foreground)',
          '--normal-border': 'var(--color-border)',
        } as CSSProperties
      }
      {...props}
    />
  );
}

export { toast };
